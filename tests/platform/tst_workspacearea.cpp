/*
 * Checks how the free area of a screen is read from a sway or i3 IPC answer. workspaces() builds
 * the JSON list that fromWorkspaces() parses. reply() wraps such a list in the 14-byte header, and
 * FakeCompositor serves it on a Unix socket in a temporary folder, so ask() is tested against a
 * socket that really listens. Each FakeCompositor serves on its own thread and keeps its
 * connection open until its destructor writes to a pipe, so a client waiting for more bytes stops
 * only by its own means. The environment test puts SWAYSOCK and I3SOCK back before comparing.
 */
#include "platform/workspacearea.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A reply of sway's GET_WORKSPACES, one workspace a row: its name, whether it is shown, its rectangle.
QByteArray workspaces(const QList<std::tuple<QString, bool, QRect>>& rows) {
    // The list is joined by hand. The size is 1 only until the first object is added, so a comma
    // goes before every object but the first.
    QByteArray json("[");
    for (const auto& [name, visible, rect] : rows) {
        if (json.size() > 1)
            json += ',';
        // The two-argument arg() fills %1 with the name and %2, used twice, with the visibility,
        // so focused always equals visible. The later arg() calls fill %3 to %6 in turn. Only
        // name, visibility and rectangle tell rows apart, since num and output are the same for
        // each row.
        json += QStringLiteral(R"({"num":1,"name":"%1","visible":%2,"focused":%2,"output":"HEADLESS-1",)"
                               R"("rect":{"x":%3,"y":%4,"width":%5,"height":%6}})")
                    .arg(name, visible ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(rect.x())
                    .arg(rect.y())
                    .arg(rect.width())
                    .arg(rect.height())
                    .toUtf8();
    }
    // For no rows this gives "[]". For one row it gives one object between the brackets.
    return json + ']';
}

// A stand-in compositor on a Unix socket: it takes one connection, reads one request and answers with
// the bytes it was given (or, given none, keeps the caller waiting until it is stopped).
class FakeCompositor {
public:
    // The socket is bound and listening before the thread starts, so a client that connects right
    // after construction finds it. dir_ is declared first, so its folder exists when its path is
    // read here.
    explicit FakeCompositor(QByteArray answer) : answer_(std::move(answer)) {
        path_ = dir_.path() + QStringLiteral("/sway-ipc.sock");
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = path_.toLocal8Bit();
        // The address was zero-initialised, so the bytes after the copied path end it.
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        ::listen(listener_, 1);
        // The pipe is what ends serve(). After the answer, serve() polls the pipe's read end with
        // no timeout.
        if (::pipe(stop_) != 0)
            qFatal("no pipe");
        thread_ = std::thread([this] { serve(); });
    }
    // The written byte wakes the poll in serve(). join() waits for the thread to close its
    // connection, and only then are the descriptors closed, so the thread never polls a closed
    // pipe.
    ~FakeCompositor() {
        [[maybe_unused]] const ssize_t woken = ::write(stop_[1], "x", 1);
        thread_.join();
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    QString path() const { return path_; }
    // The request as it came, once the caller has its answer.
    QByteArray request() const { return request_; }

private:
    void serve() {
        // One connection is taken. A failed accept leaves request_ empty.
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return;
        char header[14];
        qsizetype got = 0;
        // Reads until the 14 header bytes have come, since recv() may return fewer per call. An
        // error or early close stops the loop, and request_ keeps what had come.
        while (got < qsizetype(sizeof(header))) {
            const ssize_t n = ::recv(connection, header + got, sizeof(header) - size_t(got), 0);
            if (n <= 0)
                break;
            got += n;
        }
        request_ = QByteArray(header, got);
        // An empty answer sends nothing and leaves the client waiting, as the "silent" row needs.
        // MSG_NOSIGNAL keeps a client that already hung up from raising SIGPIPE in the test
        // process.
        if (!answer_.isEmpty())
            ::send(connection, answer_.constData(), size_t(answer_.size()), MSG_NOSIGNAL);
        // The connection stays open until the destructor writes to the pipe, so the client never
        // sees the end of the stream. It must stop on the announced length or on its own wait.
        pollfd stop{stop_[0], POLLIN, 0};
        ::poll(&stop, 1, -1);
        ::close(connection);
    }

    QTemporaryDir dir_;
    QString path_;
    QByteArray answer_;
    QByteArray request_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

// An answer's header with the given magic, length and type, then the payload.
QByteArray reply(const QByteArray& magic, quint32 length, quint32 type, const QByteArray& payload) {
    // qToUnaligned writes length and type in host byte order, 4 bytes each. After a 6-byte magic
    // this makes the 14-byte header that serve() reads.
    char numbers[8];
    qToUnaligned<quint32>(length, numbers);
    qToUnaligned<quint32>(type, numbers + 4);
    return magic + QByteArray(numbers, 8) + payload;
}

// A 1280 by 800 screen at the origin, used by most rows and by each ask() call.
const QRect Screen(0, 0, 1280, 800);

} // namespace

using Rows = QList<std::tuple<QString, bool, QRect>>;

// The free area that sway (or i3) tells through its IPC socket.
class TestWorkspaceArea : public QObject {
    Q_OBJECT
private slots:
    void fromWorkspaces_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<std::optional<QRect>>("area");
        // clang-format off
        QTest::newRow("bar at the bottom") << workspaces({{"1", true, {0, 0, 1280, 770}}}) << Screen << std::optional(QRect(0, 0, 1280, 770));
        // The hidden workspace covers the whole screen, yet only the visible one is taken.
        QTest::newRow("hidden workspaces do not count") << workspaces({{"1", false, {0, 0, 1280, 800}}, {"2", true, {0, 30, 1280, 770}}}) << Screen << std::optional(QRect(0, 30, 1280, 770));
        // Both workspaces are visible. The one whose rectangle lies on the screen starting at x
        // 1280 is chosen, though it is listed second.
        QTest::newRow("the workspace on the screen") << workspaces({{"1", true, {0, 0, 1280, 770}}, {"2", true, {1280, 0, 1920, 1050}}}) << QRect(1280, 0, 1920, 1080) << std::optional(QRect(1280, 0, 1920, 1050));
        // A rectangle from x -10 to 1290 is cut to the screen's 0 to 1280, giving 0,0,1280,770.
        QTest::newRow("cut to the screen") << workspaces({{"1", true, {-10, 0, 1300, 770}}}) << Screen << std::optional(QRect(0, 0, 1280, 770));
        // A visible workspace lying wholly beside the screen gives no area at all, not its own
        // rectangle.
        QTest::newRow("none on the screen") << workspaces({{"1", true, {1280, 0, 1920, 1050}}}) << Screen << std::optional<QRect>();
        QTest::newRow("none shown") << workspaces({{"1", false, {0, 0, 1280, 770}}}) << Screen << std::optional<QRect>();
        // Broken JSON and an object in place of a list both give no area, not a failure.
        QTest::newRow("not JSON") << QByteArray("[{\"visible\":true,") << Screen << std::optional<QRect>();
        QTest::newRow("an object, not a list") << QByteArray(R"({"visible":true,"rect":{"x":0,"y":0,"width":9,"height":9}})") << Screen << std::optional<QRect>();
        // clang-format on
    }
    void fromWorkspaces() {
        QFETCH(QByteArray, reply);
        QFETCH(QRect, screen);
        QFETCH(std::optional<QRect>, area);
        QCOMPARE(WorkspaceArea::fromWorkspaces(reply, screen), area);
    }

    void itAsksTheCompositorForItsWorkspaces() {
        const QByteArray list = workspaces({{"1", true, {0, 0, 1280, 770}}});
        // A full answer: "i3-ipc", the list's length and type 1, then the list. ask() must both
        // send the right request and read this answer.
        FakeCompositor compositor(reply("i3-ipc", quint32(list.size()), 1, list));
        QCOMPARE(WorkspaceArea::ask(compositor.path(), Screen), std::optional(QRect(0, 0, 1280, 770)));
        // GET_WORKSPACES, without a payload.
        QCOMPARE(compositor.request(), WorkspaceArea::message(1));
        // 14 bytes: the magic, a zero payload length, then type 1 laid out as on a little-endian
        // host.
        QCOMPARE(compositor.request(), QByteArray("i3-ipc\0\0\0\0\1\0\0\0", 14));
    }

    void aWrongAnswerGivesNothing_data() {
        const QByteArray list = workspaces({{"1", true, {0, 0, 1280, 770}}});
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("silent") << QByteArray();
        // Only the last byte of the magic differs, so the magic must be compared whole.
        QTest::newRow("another magic") << reply("i3-ipx", quint32(list.size()), 1, list);
        // Type 3 answers a request of type 1.
        QTest::newRow("another type") << reply("i3-ipc", quint32(list.size()), 3, list);
        // The header announces 10 bytes more than are sent. The connection stays open, so only
        // ask()'s own wait ends this row.
        QTest::newRow("cut short") << reply("i3-ipc", quint32(list.size()) + 10, 1, list);
        // A length of 0x7fffffff is announced with a short payload. It must still give nothing.
        QTest::newRow("announces a huge reply") << reply("i3-ipc", 0x7fffffff, 1, list);
    }
    void aWrongAnswerGivesNothing() {
        QFETCH(QByteArray, answer);
        FakeCompositor compositor(answer);
        // Only here is ask() given a third argument. Rows whose socket stays silent or short end
        // only when ask() stops waiting.
        QCOMPARE(WorkspaceArea::ask(compositor.path(), Screen, 300), std::optional<QRect>());
    }

    void noCompositorGivesNothing() {
        QTemporaryDir dir;
        // A path in an empty temporary folder, where nothing listens, and an empty path both give
        // no area.
        QCOMPARE(WorkspaceArea::ask(dir.path() + QStringLiteral("/none.sock"), Screen),
                 std::optional<QRect>());
        QCOMPARE(WorkspaceArea::ask(QString(), Screen), std::optional<QRect>());
    }

    void theSocketComesFromTheSession_data() {
        QTest::addColumn<QByteArray>("sway");
        QTest::addColumn<QByteArray>("i3");
        QTest::addColumn<QString>("path");
        // When both variables are set, SWAYSOCK wins.
        QTest::newRow("sway") << QByteArray("/run/sway.sock") << QByteArray("/run/i3.sock")
                              << "/run/sway.sock";
        // qputenv() with an empty value leaves SWAYSOCK set but empty. It counts as absent, and
        // I3SOCK is used.
        QTest::newRow("i3") << QByteArray() << QByteArray("/run/i3.sock") << "/run/i3.sock";
        QTest::newRow("neither") << QByteArray() << QByteArray() << QString();
    }
    void theSocketComesFromTheSession() {
        QFETCH(QByteArray, sway);
        QFETCH(QByteArray, i3);
        QFETCH(QString, path);
        // The session's values are saved before the change and put back before QCOMPARE. A failing
        // QCOMPARE returns at once, so restoring after it could leave the variables changed for
        // later tests.
        const QByteArray savedSway = qgetenv("SWAYSOCK");
        const QByteArray savedI3 = qgetenv("I3SOCK");
        qputenv("SWAYSOCK", sway);
        qputenv("I3SOCK", i3);
        const QString found = WorkspaceArea::socketPath();
        qputenv("SWAYSOCK", savedSway);
        qputenv("I3SOCK", savedI3);
        QCOMPARE(found, path);
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceArea)
#include "tst_workspacearea.moc"
