#include "harness.h"

#include "store/ilvanesettings.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

const QString PopupTitle = QStringLiteral("^\\{Dorvak\\} - I L V A");
const QString Profile = QStringLiteral("orage.dvk");

// How another program puts the profile's bytes back, again and again.
enum class Rewrite {
    InPlace, // truncated, its first 400 bytes written, the rest 3 ms later
    Renamed, // a new file written the same way beside it, then renamed over it
};

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

// Writes the bytes into a file as a slow writer does: the first 400 of them, a pause of 3 ms, the rest.
bool writeInTwoSteps(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const size_t first = size_t(qMin<qsizetype>(400, bytes.size()));
    bool written = writeAll(fd, bytes.constData(), first);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    written = written && writeAll(fd, bytes.constData() + first, size_t(bytes.size()) - first);
    return ::close(fd) == 0 && written;
}

// Another program that puts the same bytes back into the profile every 20 ms from `from` to `to`, on a
// thread of its own, so that the test's waits do not slow it down.
class RewriteStorm {
public:
    RewriteStorm(const QString& path, QByteArray bytes, Rewrite how, const QDateTime& from,
                 const QDateTime& to)
        : thread_([this, path = QFile::encodeName(path), bytes = std::move(bytes), how, from, to] {
              const QByteArray beside = path + ".autre";
              std::this_thread::sleep_for(
                  std::chrono::milliseconds(QDateTime::currentDateTime().msecsTo(from)));
              auto next = std::chrono::steady_clock::now();
              while (QDateTime::currentDateTime() < to) {
                  const bool put = how == Rewrite::InPlace
                                       ? writeInTwoSteps(path, bytes)
                                       : writeInTwoSteps(beside, bytes) && ::rename(beside, path) == 0;
                  if (!put)
                      failures_++;
                  rewrites_++;
                  next += std::chrono::milliseconds(20);
                  std::this_thread::sleep_until(next);
              }
          }) {}
    ~RewriteStorm() { end(); }
    RewriteStorm(const RewriteStorm&) = delete;
    RewriteStorm& operator=(const RewriteStorm&) = delete;

    void end() {
        if (thread_.joinable())
            thread_.join();
    }
    int rewrites() const { return rewrites_; }
    int failures() const { return failures_; }

private:
    std::atomic<int> rewrites_{0};
    std::atomic<int> failures_{0};
    std::thread thread_;
};

QDateTime keptSecond(const IlvaneSandbox& sandbox) {
    const auto kept = sandbox.readSetting(IlvaneSettings::DerniereSecondePath);
    return kept ? QDateTime::fromString(*kept, QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QDateTime();
}

} // namespace

Q_DECLARE_METATYPE(Rewrite)

// Another program rewrites the profile over and over around an alert's second, as a synchronising tool or
// a script may: the real program waits for the file to read whole, shows the alert once, and evaluates
// every second that passed.
class TestRewriteStorm : public QObject {
    Q_OBJECT

private slots:
    void theAlertShowsOnceThroughTheStorm_data() {
        QTest::addColumn<Rewrite>("how");
        // The due alert is the profile's first, whose date and time lie in the first 400 bytes, or its
        // second, which they leave out.
        QTest::addColumn<bool>("dueFirst");
        QTest::newRow("in place, the due alert beyond the first bytes") << Rewrite::InPlace << false;
        QTest::newRow("in place, the due alert's time in the first bytes") << Rewrite::InPlace << true;
        QTest::newRow("renamed over") << Rewrite::Renamed << false;
    }
    void theAlertShowsOnceThroughTheStorm() {
        QFETCH(Rewrite, how);
        QFETCH(bool, dueFirst);
        IlvaneSandbox sandbox;
        QVERIFY(sandbox.isValid());
        sandbox.writeSetting(IlvaneSettings::ProfilPath, Profile);
        sandbox.writeProfile(Profile, {});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox.windows(QStringLiteral("Ilvane Premium")).isEmpty(), 20000);

        // The alert's second: the beginning of a minute, far enough ahead for the storm to begin before it.
        const QDateTime now = QDateTime::currentDateTime();
        QDateTime due(now.date(), QTime(now.time().hour(), now.time().minute()));
        due = due.addSecs(60);
        if (now.msecsTo(due) < 8000)
            due = due.addSecs(60);
        const AlertRow alert{due.toString(QStringLiteral("dd/MM/yy")), due.toString(QStringLiteral("HH:mm")),
                             QStringLiteral("Pendant l'orage")};
        const AlertRow never{QStringLiteral("01/01/40"), QStringLiteral("10:00"), QStringLiteral("Jamais")};
        const QList<AlertRow> rows = dueFirst ? QList<AlertRow>{alert, never} : QList<AlertRow>{never, alert};
        sandbox.writeProfile(Profile, rows);
        const QString path = sandbox.appFolder() + Profile;
        const QByteArray bytes = sandbox.readFile(path);
        QCOMPARE(bytes.size(), 3 * 314);

        // The rewrites keep step with the seconds: one begins as the due second does, and the program's
        // first look at that second finds the file torn.
        const QDateTime stormEnd = due.addSecs(4);
        RewriteStorm storm(path, bytes, how, due.addSecs(-4), stormEnd);
        const QString popup =
            sandbox.waitForWindow(PopupTitle, int(QDateTime::currentDateTime().msecsTo(stormEnd)) + 5000);
        QVERIFY2(!popup.isEmpty(),
                 qPrintable(IlvaneSandbox::screenshot(QStringLiteral("rewrite-storm-no-popup")) +
                            sandbox.output()));
        QVERIFY2(QDateTime::currentDateTime() >= due, "the popup opened before its second");
        storm.end();
        QVERIFY(storm.rewrites() > 300);
        QCOMPARE(storm.failures(), 0);
        QCOMPARE(sandbox.readFile(path), bytes);

        // "Ok" closes it; no second popup follows for the same alert.
        IlvaneSandbox::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), popup,
                                QStringLiteral("430"), QStringLiteral("174"), QStringLiteral("click"),
                                QStringLiteral("1")});
        QVERIFY(sandbox.waitForNoWindow(PopupTitle, 10000));
        QTest::qWait(3000);
        QVERIFY(sandbox.visibleWindows(PopupTitle).isEmpty());

        // Every second went on being evaluated: the end keeps the storm's last one, evaluated at its last
        // rewrite.
        sandbox.stop();
        QVERIFY2(keptSecond(sandbox) >= stormEnd.addSecs(-1), qPrintable(keptSecond(sandbox).toString()));
    }
};

QTEST_GUILESS_MAIN(TestRewriteStorm)
#include "tst_rewritestorm.moc"
