#include "harness.h"
#include "panelmenu.h"

#include "store/ilvanesettings.h"
#include "support/fakestatusnotifierwatcher.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QSize ScreenSize(1280, 800);
const QString ClockTitle = QStringLiteral("^DorClock$");
// Where the clock's close button ("Fermer") stands in the clock.
const QPoint CloseButton(178, 9);

// One desktop the clock is tried on: an X display, the account its programs run as, the environment that
// reaches it, and how a picture of the screen is taken.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Starts the desktop; empty when it runs, else what went wrong.
    virtual QString start() = 0;
    // The free area beside the desktop's panels, as the desktop itself tells it.
    virtual QRect workArea() = 0;
    // A picture of the whole screen into `file`.
    virtual void picture(const QString& file) = 0;
    // What goes wrong on this desktop, for a failure's message.
    virtual QString log() const { return {}; }

    QString account; // empty: the test's own
    QProcessEnvironment environment = ownEnvironment();
    // What of the environment leads a program to this desktop.
    static inline const QStringList SessionVariables{"DISPLAY",          "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                                     "XDG_SESSION_TYPE", "SWAYSOCK",        "I3SOCK"};

    // Runs a tool of the desktop (xdotool, xwininfo, ...) as its account; its standard output, trimmed.
    QString run(const QString& program, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment);
        runAsAccount(process, account);
        process.start(program, arguments);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    QString xdotool(const QStringList& arguments) const { return run(QStringLiteral("xdotool"), arguments); }

    // The mouse, as the user moves it and clicks its left button. Through XWayland the events go to the X
    // window that X stacks on top there, which is not always the one the compositor shows on top (sway
    // stacks an X window it activates above the clock in X, and shows the clock above it): a user's mouse,
    // whose events the compositor sends, reaches the clock all the same.
    void pointTo(QPoint at) const {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    void click() const { xdotool({QStringLiteral("click"), QStringLiteral("1")}); }

    // The program's visible windows titled so.
    QStringList windows(qint64 pid, const QString& title) const {
        return xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), title})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A window's place on the screen, as xwininfo reads it from the X server.
    QRect geometry(const QString& windowId) const {
        const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId});
        auto value = [&](const char* name) {
            const QRegularExpression pattern(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
            return pattern.match(info).captured(1).toInt();
        };
        return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                     value("Height"));
    }

    // The colour of one pixel of the screen, as ImageMagick writes it ("#RRGGBB"), from a picture of the
    // screen kept in `file`.
    QString pixel(QPoint at, const QString& file) {
        picture(file);
        QProcess convert;
        convert.start(QStringLiteral("convert"),
                      {file, QStringLiteral("-crop"), QStringLiteral("1x1+%1+%2").arg(at.x()).arg(at.y()),
                       QStringLiteral("-format"), QStringLiteral("#%[hex:p{0,0}]"),
                       QStringLiteral("info:-")});
        convert.waitForFinished(10000);
        return QString::fromLatin1(convert.readAllStandardOutput()).trimmed().left(7);
    }

protected:
    // The test's environment without the way to a desktop the test may itself run in.
    static QProcessEnvironment ownEnvironment() {
        QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
        for (const QString& name : SessionVariables)
            if (name != QLatin1String("DISPLAY") && name != QLatin1String("XDG_RUNTIME_DIR"))
                own.remove(name);
        return own;
    }

    // Waits until the root window of the display says a window manager runs there.
    bool waitForWindowManager() const {
        QDeadlineTimer deadline(20000);
        do {
            if (run(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QLatin1String("window id")))
                return true;
            QThread::msleep(100);
        } while (!deadline.hasExpired());
        return false;
    }
};

// The root window's _NET_WORKAREA of the first desktop, or nothing.
std::optional<QRect> workAreaProperty(const Desktop& desktop) {
    const QString line =
        desktop.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

void takePicture(const QProcessEnvironment& environment, const QString& file) {
    QProcess import;
    import.setProcessEnvironment(environment);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    import.waitForFinished(20000);
}

// The test session's Xvfb with no window manager, and a 40-pixel panel along its bottom as a desktop
// announces it: the work area on the root window.
class BareX final : public Desktop {
public:
    ~BareX() override {
        run(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_WORKAREA")});
    }
    QString start() override {
        if (xdotool({QStringLiteral("getdisplaygeometry")}) != QStringLiteral("1280 800"))
            return QStringLiteral("the test session's screen is not 1280x800");
        run(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_WORKAREA"),
             QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"),
             QStringLiteral("0, 0, 1280, 760")});
        return {};
    }
    QRect workArea() override { return QRect(0, 0, 1280, 760); }
    void picture(const QString& file) override { takePicture(environment, file); }
};

// An Xvfb of the test's own with openbox, a window manager that places normal windows itself, and a
// panel (trayer) along the bottom whose strut openbox keeps free.
class Openbox final : public Desktop {
public:
    ~Openbox() override {
        for (QProcess* process : {&panel_, &openbox_, &xvfb_}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished();
        }
    }
    QString start() override {
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
        xvfb_.waitForStarted(10000);
        QDeadlineTimer deadline(20000);
        while (!xvfb_.canReadLine() && xvfb_.state() == QProcess::Running && !deadline.hasExpired())
            xvfb_.waitForReadyRead(100);
        const QString number = QString::fromLatin1(xvfb_.readLine()).trimmed();
        if (number.isEmpty())
            return QStringLiteral("Xvfb did not start: ") +
                   QString::fromLocal8Bit(xvfb_.readAllStandardError());
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));

        openbox_.setProcessEnvironment(environment);
        openbox_.setProcessChannelMode(QProcess::MergedChannels);
        openbox_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // openbox has started once it publishes the work area: a panel that came earlier could go unseen.
        QDeadlineTimer started(20000);
        while (!workAreaProperty(*this) && !started.hasExpired())
            QThread::msleep(100);
        if (!workAreaProperty(*this))
            return QStringLiteral("openbox did not start on %1 (%2): ")
                       .arg(environment.value(QStringLiteral("DISPLAY")),
                            openbox_.state() == QProcess::Running ? QStringLiteral("running")
                                                                  : QStringLiteral("ended")) +
                   log();

        panel_.setProcessEnvironment(environment);
        panel_.setProcessChannelMode(QProcess::MergedChannels);
        panel_.start(
            QStringLiteral("trayer"),
            QStringLiteral("--edge bottom --align right --widthtype pixel --width 120 --heighttype pixel "
                           "--height 24 --SetDockType true --SetPartialStrut true --transparent false "
                           "--tint 0xcccccc")
                .split(QLatin1Char(' ')));
        panel_.waitForStarted(10000);
        // openbox takes the panel's edge out of the work area.
        QDeadlineTimer strut(20000);
        while (workAreaProperty(*this) != QRect(0, 0, 1280, 776) && !strut.hasExpired())
            QThread::msleep(100);
        if (const std::optional<QRect> area = workAreaProperty(*this); area != QRect(0, 0, 1280, 776))
            return QStringLiteral("openbox did not keep the panel's edge free: work area %1, panel %2")
                .arg(area ? QStringLiteral("%1,%2 %3x%4")
                                .arg(area->x())
                                .arg(area->y())
                                .arg(area->width())
                                .arg(area->height())
                          : QStringLiteral("none"),
                     panel_.state() == QProcess::Running ? QStringLiteral("running")
                                                         : QString::fromLocal8Bit(panel_.readAll()));
        return {};
    }
    QRect workArea() override { return workAreaProperty(*this).value_or(QRect()); }
    void picture(const QString& file) override { takePicture(environment, file); }
    QString log() const override {
        openbox_.waitForReadyRead(100);
        return QString::fromLocal8Bit(openbox_.readAll()) +
               run(QStringLiteral("xprop"), {QStringLiteral("-root")});
    }

private:
    QProcess xvfb_;
    mutable QProcess openbox_;
    QProcess panel_;
};

// Debian's sway, headless, with XWayland and a 30-pixel bar along the bottom (tests/e2e/start-sway.sh), run
// as an unprivileged account; the program runs there as that account too, through XWayland.
class Sway final : public Desktop {
public:
    ~Sway() override {
        sway_.terminate();
        if (!sway_.waitForFinished(10000))
            sway_.kill();
        sway_.waitForFinished();
    }
    QString start() override {
        // The account must reach the desktop's folder, inside the test's own temporary folder.
        QFile::setPermissions(dir_.path(),
                              QFile::permissions(dir_.path()) | QFile::ExeGroup | QFile::ExeOther);
        folder_ = dir_.filePath(QStringLiteral("sway"));
        sway_.setProcessChannelMode(QProcess::MergedChannels);
        sway_.start(QStringLiteral(ILVANE_E2E_SCRIPTS "/start-sway.sh"), {folder_});
        sway_.waitForStarted(10000);
        QDeadlineTimer deadline(30000);
        QString display;
        QStringList sockets;
        do {
            QThread::msleep(100);
            display = QString::fromLocal8Bit(readFile(QStringLiteral("display"))).trimmed();
            sockets = QDir(folder_ + QStringLiteral("/runtime"))
                          .entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::Files | QDir::System);
        } while ((display.isEmpty() || sockets.isEmpty()) && sway_.state() == QProcess::Running &&
                 !deadline.hasExpired());
        if (display.isEmpty() || sockets.isEmpty())
            return QStringLiteral("sway did not start: ") + QString::fromLocal8Bit(sway_.readAll()) + log();
        account = QString::fromLocal8Bit(readFile(QStringLiteral("user"))).trimmed();
        const QString runtime = folder_ + QStringLiteral("/runtime");
        const QString socket = runtime + QLatin1Char('/') + sockets.first();
        environment = QProcessEnvironment();
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), folder_);
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-1"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("SWAYSOCK"), socket);
        environment.insert(QStringLiteral("I3SOCK"), socket);
        // XWayland starts with sway: it answers once sway's window manager is on its root window.
        if (!waitForWindowManager())
            return QStringLiteral("XWayland did not come up: ") + log();
        // On a loaded machine the workspace, and the bar whose edge sway keeps free, may come a moment
        // after XWayland.
        QRect area;
        auto besideBar = [&] {
            area = workArea();
            return area.isValid() && area.height() < ScreenSize.height();
        };
        QDeadlineTimer bar(20000);
        while (!besideBar() && !bar.hasExpired())
            QThread::msleep(100);
        if (!besideBar())
            return QStringLiteral("sway did not keep the bar's edge free: work area %1,%2 %3x%4\n")
                       .arg(area.x())
                       .arg(area.y())
                       .arg(area.width())
                       .arg(area.height()) +
                   log();
        return {};
    }
    // The area sway gives the workspace on its output, beside the bar.
    QRect workArea() override {
        const QJsonArray workspaces = QJsonDocument::fromJson(run(QStringLiteral("swaymsg"),
                                                                  {QStringLiteral("-r"), QStringLiteral("-t"),
                                                                   QStringLiteral("get_workspaces")})
                                                                  .toUtf8())
                                          .array();
        for (const QJsonValue& workspace : workspaces)
            if (workspace[QLatin1String("visible")].toBool()) {
                const QJsonObject rect = workspace[QLatin1String("rect")].toObject();
                return QRect(rect[QLatin1String("x")].toInt(), rect[QLatin1String("y")].toInt(),
                             rect[QLatin1String("width")].toInt(), rect[QLatin1String("height")].toInt());
            }
        return {};
    }
    void picture(const QString& file) override {
        const QString shot = folder_ + QStringLiteral("/shot.png");
        run(QStringLiteral("grim"), {shot});
        QFile::remove(file);
        QFile::copy(shot, file);
    }
    QString log() const override { return QString::fromLocal8Bit(readFile(QStringLiteral("sway.log"))); }

private:
    QByteArray readFile(const QString& name) const {
        QFile file(folder_ + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString folder_;
    QProcess sway_;
};

std::unique_ptr<Desktop> makeDesktop(const QString& kind) {
    if (kind == QLatin1String("openbox"))
        return std::make_unique<Openbox>();
    if (kind == QLatin1String("sway"))
        return std::make_unique<Sway>();
    return std::make_unique<BareX>();
}

} // namespace

// The clock in its corner on the desktops people use: the real program, its clock switched on from the
// panel's menu, on a bare X server, under a window manager that places windows itself (openbox), and
// through XWayland under a Wayland compositor that places them too (sway).
class TestClockCorner : public QObject {
    Q_OBJECT

    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
    std::unique_ptr<IlvaneSandbox> sandbox;
    std::unique_ptr<PanelMenu> panel;
    std::unique_ptr<QProcess> other; // another program's window
    QRect area;                      // the desktop's work area
    int clockEntry = 0;

    // The program that a desktop lacks, if any.
    static QString missing(const QStringList& needs) {
        for (const QString& program : needs)
            if (QStandardPaths::findExecutable(program).isEmpty())
                return program;
        return {};
    }

    // Starts the desktop and the program on it, its clock switched off, its icon on the desktop's panel,
    // which speaks D-Bus.
    void startOn(const QString& kind) {
        desktop = makeDesktop(kind);
        const QString failure = desktop->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        area = desktop->workArea();
        QVERIFY2(area.isValid() && area.height() < ScreenSize.height(), qPrintable(desktop->log()));

        watcher = std::make_unique<FakeStatusNotifierWatcher>();
        watcher->openToEveryAccount();
        QVERIFY2(watcher->start(), qPrintable(watcher->failure()));
        sandbox = std::make_unique<IlvaneSandbox>();
        QVERIFY(sandbox->isValid());
        sandbox->runAs(desktop->account);
        for (const QString& name : Desktop::SessionVariables)
            if (desktop->environment.contains(name))
                sandbox->environment().insert(name, desktop->environment.value(name));
        sandbox->environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), watcher->address());
        sandbox->writeSetting(IlvaneSettings::DorClockPath, QStringLiteral("000"));
        QVERIFY2(sandbox->start(), qPrintable(sandbox->output()));
        QTRY_VERIFY2_WITH_TIMEOUT(!watcher->items().isEmpty(), qPrintable(sandbox->output()), 30000);

        panel = std::make_unique<PanelMenu>(watcher->address(), watcher->items().first());
        QList<MenuEntry> entries;
        QTRY_VERIFY_WITH_TIMEOUT((entries = panel->entries()).size() == 6, 10000);
        QCOMPARE(entries.at(2).label, QStringLiteral("Activer DorClock"));
        clockEntry = entries.at(2).id;
    }

    // "Activer DorClock" chosen on the panel; the program has stored the new state.
    void chooseClockEntry(const QString& stored) {
        QVERIFY(panel->click(clockEntry));
        QTRY_COMPARE_WITH_TIMEOUT(sandbox->readSetting(IlvaneSettings::DorClockPath), stored, 10000);
    }

    QStringList clockWindows() const { return desktop->windows(sandbox->process().processId(), ClockTitle); }

    // Waits for the clock to rise into its corner; its window, or empty when it did not.
    QString waitForRisenClock() {
        QString clock;
        QRect place;
        [&] {
            QTRY_VERIFY2_WITH_TIMEOUT(!(clock = clockWindows().value(0)).isEmpty(),
                                      qPrintable(sandbox->output()), 10000);
            QTRY_VERIFY_WITH_TIMEOUT((place = desktop->geometry(clock)).bottom() <= area.bottom() &&
                                         place.bottom() > area.bottom() - 10,
                                     5000);
        }();
        return QTest::currentTestFailed() ? QString() : clock;
    }

    // Another program's window, red, over the lower right of the screen (as the desktop lets it).
    void showOtherWindow() {
        other = std::make_unique<QProcess>();
        other->setProcessEnvironment(desktop->environment);
        runAsAccount(*other, desktop->account);
        other->start(QStringLiteral("xmessage"),
                     {QStringLiteral("-geometry"), QStringLiteral("800x500+480+300"), QStringLiteral("-bg"),
                      QStringLiteral("red"), QStringLiteral("Une autre application")});
        QTRY_VERIFY_WITH_TIMEOUT(!otherWindow().isEmpty(), 10000);
        QThread::msleep(500);
    }
    QString otherWindow() const {
        return desktop->xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--class"), QStringLiteral("Xmessage")});
    }

private slots:
    void cleanup() {
        if (other) {
            other->kill();
            other->waitForFinished();
            other.reset();
        }
        sandbox.reset();
        panel.reset();
        watcher.reset();
        desktop.reset();
    }

    void theClockRisesInTheCornerOfTheWorkArea_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("needs");
        // Only a window manager keeps windows over others: on a bare X server the last window shown is on
        // top.
        QTest::addColumn<bool>("keepsOnTop");
        QTest::newRow("Xvfb without a window manager") << "bare" << QStringList{"xprop"} << false;
        QTest::newRow("Xvfb with openbox") << "openbox" << QStringList{"Xvfb", "openbox", "trayer"} << true;
        QTest::newRow("sway through XWayland")
            << "sway" << QStringList{"sway", "Xwayland", "swaymsg", "grim"} << true;
    }
    void theClockRisesInTheCornerOfTheWorkArea() {
        QFETCH(QString, kind);
        QFETCH(QStringList, needs);
        QFETCH(bool, keepsOnTop);
        if (const QString lacking = missing(needs); !lacking.isEmpty())
            QSKIP(qPrintable(lacking +
                             QStringLiteral(" is not installed (scripts/install-deps.sh test installs it)")));
        startOn(kind);
        if (QTest::currentTestFailed())
            return;

        chooseClockEntry(QStringLiteral("100"));
        const QString clock = waitForRisenClock();
        QVERIFY(!clock.isEmpty());
        // It rises until its bottom edge is on the work area's, its right edge 2 pixels in from the screen's.
        QThread::msleep(300);
        const QRect place = desktop->geometry(clock);
        const QString where = QStringLiteral("clock at %1,%2 %3x%4, work area %5,%6 %7x%8")
                                  .arg(place.x())
                                  .arg(place.y())
                                  .arg(place.width())
                                  .arg(place.height())
                                  .arg(area.x())
                                  .arg(area.y())
                                  .arg(area.width())
                                  .arg(area.height());
        QVERIFY2(place.bottom() <= area.bottom() && place.bottom() > area.bottom() - 10, qPrintable(where));
        QVERIFY2(place.right() == area.right() - 2, qPrintable(where));
        QCOMPARE(place.size(), QSize(187, 65));
        // The mouse moving over it holds it past its five idle seconds, the time to look at it.
        int moves = 0;
        auto moveTo = [&](QPoint at) {
            desktop->pointTo(place.topLeft() + at);
        };
        auto nudge = [&] {
            moveTo(QPoint(60 + moves++ % 2 * 40, 45));
        };
        nudge();
        QDir().mkpath(QStringLiteral(ILVANE_SCREENSHOTS));
        const QString picture = QStringLiteral(ILVANE_SCREENSHOTS "/clock-corner-") + kind;
        const QPoint inside = place.topLeft() + QPoint(40, 30);
        const QString shown = desktop->pixel(inside, picture + QStringLiteral(".png"));
        nudge();

        // It took no keyboard away.
        QVERIFY(desktop->xdotool({QStringLiteral("getwindowfocus")}) != clock);

        // A window that comes later does not cover it where a window manager keeps it on top.
        if (keepsOnTop) {
            showOtherWindow();
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(desktop->pixel(inside, picture + QStringLiteral("-covered.png")), shown);
            // (Gone again, so that the mouse moved through X finds the clock on top in X too.)
            other->kill();
            other->waitForFinished();
            nudge();
        }

        for (int second = 0; second < 7; ++second) {
            nudge();
            QThread::msleep(1000);
        }
        QCOMPARE(desktop->geometry(clock), place);
        // Its close button takes the click: the clock slides down and unloads at once.
        moveTo(CloseButton);
        QThread::msleep(200);
        desktop->click();
        QTRY_VERIFY2_WITH_TIMEOUT(clockWindows().isEmpty(), qPrintable(sandbox->output()), 2000);
    }

    // A window manager keeps a full-screen window over every other: the clock stays away from it, as it
    // did when the window manager stacked it beneath.
    void aFullScreenWindowKeepsItsScreen_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("needs");
        QTest::newRow("Xvfb with openbox") << "openbox" << QStringList{"Xvfb", "openbox", "trayer", "wmctrl"};
        QTest::newRow("sway through XWayland")
            << "sway" << QStringList{"sway", "Xwayland", "swaymsg", "grim", "wmctrl"};
    }
    void aFullScreenWindowKeepsItsScreen() {
        QFETCH(QString, kind);
        QFETCH(QStringList, needs);
        if (const QString lacking = missing(needs); !lacking.isEmpty())
            QSKIP(qPrintable(lacking +
                             QStringLiteral(" is not installed (scripts/install-deps.sh test installs it)")));
        startOn(kind);
        if (QTest::currentTestFailed())
            return;

        showOtherWindow();
        if (QTest::currentTestFailed())
            return;
        auto fullScreen = [&](const char* change) {
            desktop->run(QStringLiteral("wmctrl"),
                         {QStringLiteral("-x"), QStringLiteral("-r"), QStringLiteral("Xmessage"),
                          QStringLiteral("-b"), QLatin1String(change) + QStringLiteral(",fullscreen")});
        };
        fullScreen("add");
        QTRY_COMPARE_WITH_TIMEOUT(desktop->geometry(otherWindow()).size(), ScreenSize, 10000);

        chooseClockEntry(QStringLiteral("100"));
        QThread::msleep(1500);
        desktop->picture(QStringLiteral(ILVANE_SCREENSHOTS "/clock-corner-") + kind +
                         QStringLiteral("-fullscreen.png"));
        QVERIFY(clockWindows().isEmpty());

        // Out of full screen, the clock comes up again.
        fullScreen("remove");
        QTRY_VERIFY_WITH_TIMEOUT(desktop->geometry(otherWindow()).size() != ScreenSize, 10000);
        chooseClockEntry(QStringLiteral("000"));
        chooseClockEntry(QStringLiteral("100"));
        QVERIFY(!waitForRisenClock().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClockCorner)
#include "tst_clockcorner.moc"
