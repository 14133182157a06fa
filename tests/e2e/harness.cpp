/*
 * Builds a private sandbox under `root_` for the program under test and starts it there. The
 * constructor creates the home, config, machine-config and app folders and points the child
 * environment at them. It also strips the test's own display and desktop variables. `start` keeps
 * one main process in `process_`, which the window queries, `output` and `stop` all act on.
 * `startAnother` launches extra instances that the caller owns, run as `account_` when the test is
 * root. The window helpers drive xdotool against the main process's pid, and the file and settings
 * helpers use the same folders the child is given.
 */
#include "harness.h"
#include "support/profilewrites.h"

#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "store/profilefile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#ifndef ILVANE_BINARY
#error "ILVANE_BINARY names the program under test"
#endif

namespace {

// Paths sit under `configHome()` and `machineConfig()`, the folders the constructor hands the
// child as XDG_CONFIG_HOME and XDG_CONFIG_DIRS. This lets settings written here sit where the
// child is told to look.
IniSettingsStore::Locations sandboxLocations(const IlvaneSandbox& sandbox) {
    IniSettingsStore::Locations locations;
    locations.userFile = sandbox.configHome() + QStringLiteral("/ilvane/user.ini");
    locations.classesFile = sandbox.configHome() + QStringLiteral("/ilvane/classes.ini");
    locations.machineFile = sandbox.machineConfig() + QStringLiteral("/ilvane/machine.ini");
    locations.autostartFile = sandbox.configHome() + QStringLiteral("/autostart/ilvane.desktop");
    return locations;
}

// Only standard output is returned, trimmed, and the exit code is ignored. After `timeoutMs` (10 s
// by default) the process is killed and whatever it printed so far is returned.
QString run(const QString& program, const QStringList& arguments, int timeoutMs = 10000) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The account's user and group ids, when the test runs as root and the account exists.
std::optional<std::pair<uid_t, gid_t>> accountIds(const QString& account) {
    // Switching to another user and group needs root, so a non-root test or an empty account means
    // children run as the test itself.
    if (account.isEmpty() || ::geteuid() != 0)
        return std::nullopt;
    const passwd* entry = ::getpwnam(account.toLocal8Bit().constData());
    if (!entry)
        return std::nullopt;
    return std::pair{entry->pw_uid, entry->pw_gid};
}

// Copies the build's executables, the program and the helpers it starts from beside itself, into `folder`;
// the copy of the program, or empty when a copy failed. They link only the system's libraries (Qt among
// them), so the executables alone run anywhere.
QString copyProgram(const QString& folder) {
    // Every executable named ilvane* beside the program is copied. The first failed copy logs a
    // warning and yields an empty path.
    const QFileInfo program(QStringLiteral(ILVANE_BINARY));
    QDir().mkpath(folder);
    const QFileInfoList executables =
        program.dir().entryInfoList({QStringLiteral("ilvane*")}, QDir::Files | QDir::Executable);
    for (const QFileInfo& executable : executables)
        if (!QFile::copy(executable.filePath(), folder + QLatin1Char('/') + executable.fileName())) {
            qWarning("could not copy %s into %s", qPrintable(executable.filePath()), qPrintable(folder));
            return {};
        }
    return folder + QLatin1Char('/') + program.fileName();
}

} // namespace

// With no usable account this leaves the process untouched.
void runAsAccount(QProcess& process, const QString& account) {
    const auto ids = accountIds(account);
    if (!ids)
        return;
    // The modifier runs in the child between fork and exec. Supplementary groups and the group are
    // dropped before the user, because once the uid is no longer root, setgid would fail. Any
    // failure exits with 127 so the program never runs under the wrong ids.
    process.setChildProcessModifier([uid = ids->first, gid = ids->second] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(127);
    });
}

// Every folder named in the environment below is created first, so the child finds them all
// present.
IlvaneSandbox::IlvaneSandbox() : environment_(QProcessEnvironment::systemEnvironment()) {
    QDir().mkpath(home());
    QDir().mkpath(configHome());
    QDir().mkpath(machineConfig());
    QDir().mkpath(appFolder());
    QDir().mkpath(home() + QStringLiteral("/.local/share"));
    environment_.insert(QStringLiteral("HOME"), home());
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    environment_.insert(QStringLiteral("XDG_CONFIG_DIRS"), machineConfig());
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    environment_.insert(QStringLiteral("ILVANE_HOME"), appFolder());
    // The system bus address is a path inside the sandbox that the constructor never creates.
    environment_.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                        QStringLiteral("unix:path=") + root_.path() + QStringLiteral("/no-system-bus"));
    // Dropping these keeps the child from inheriting the test's own platform choice or Wayland
    // session.
    environment_.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Nor the tiling desktop the test may itself run in, whose workspaces are not those of this display.
    environment_.remove(QStringLiteral("SWAYSOCK"));
    environment_.remove(QStringLiteral("I3SOCK"));
    // The sanitizers' leak report at exit is not what these tests look at.
    environment_.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
}

// Only the main process is stopped here; instances from `startAnother` belong to their callers.
IlvaneSandbox::~IlvaneSandbox() {
    stop();
}

void IlvaneSandbox::writeProfile(const QString& fileName, const QList<AlertRow>& rows) const {
    LinuxFileSystem files;
    // QVERIFY in a void function records the failure and returns from this function only, so the
    // calling test goes on.
    QVERIFY(ProfileWrites::rows(ProfileFile(files, appFolder() + fileName), rows));
}

void IlvaneSandbox::writeSetting(const QString& path, const QString& value) const {
    LinuxFileSystem files;
    IniSettingsStore(files, sandboxLocations(*this)).write(path, value);
}

std::optional<QString> IlvaneSandbox::readSetting(const QString& path) const {
    LinuxFileSystem files;
    return IniSettingsStore(files, sandboxLocations(*this)).read(path);
}

QByteArray IlvaneSandbox::readFile(const QString& path) const {
    LinuxFileSystem files;
    return files.readAll(path).value();
}

bool IlvaneSandbox::start(const QStringList& arguments) {
    // Assigning a new process destroys the previous QProcess, which kills it if it is still
    // running.
    process_ = startAnother(arguments);
    return process_->state() == QProcess::Running;
}

std::unique_ptr<QProcess> IlvaneSandbox::startAnother(const QStringList& arguments) const {
    QString program = QStringLiteral(ILVANE_BINARY);
    // With no account ids, the build's own binary runs directly as the test user.
    if (const auto ids = accountIds(account_)) {
        // The account may not reach the build folder (a clone in root's home, or in any folder private to
        // its owner): it runs a copy inside the sandbox, made once.
        if (programCopy_.isEmpty())
            programCopy_ = copyProgram(path(QStringLiteral("program")));
        program = programCopy_;
        // The sandbox, made by the test, becomes the account's.
        auto own = [&](const QString& path) {
            if (::chown(path.toLocal8Bit().constData(), ids->first, ids->second) != 0)
                qWarning("could not give %s to the account", qPrintable(path));
        };
        // Ownership is handed over on each start, including files created since the last one. A
        // failed chown only warns.
        own(root_.path());
        QDirIterator files(root_.path(),
                           QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            own(files.next());
    }
    auto process = std::make_unique<QProcess>();
    runAsAccount(*process, account_);
    process->setProcessEnvironment(environment_);
    // Standard error is merged into standard output, so `output()` and callers' `readAll` see both
    // streams.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(program, arguments);
    // The result of waitForStarted is not checked here; `start` inspects the state afterwards.
    process->waitForStarted(10000);
    return process;
}

QString IlvaneSandbox::bringMainWindowUp(int timeoutMs) {
    const QString title = QStringLiteral("Ilvane Premium");
    // Once the window exists, the program holds its lock, and the second start reaches it.
    QDeadlineTimer deadline(timeoutMs);
    // Any window with the title, even an unmapped one, shows the first instance is up.
    while (windows(title).isEmpty() && !deadline.hasExpired())
        QThread::msleep(50);
    std::unique_ptr<QProcess> second = startAnother();
    // Each wait gets at least one second even after the deadline has passed, so the call can run
    // about two seconds past `timeoutMs`.
    second->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1000)));
    return waitForWindow(title, int(std::max<qint64>(deadline.remainingTime(), 1000)));
}

bool IlvaneSandbox::isRunning() const {
    return process_ && process_->state() == QProcess::Running;
}

bool IlvaneSandbox::waitForExit(int timeoutMs) {
    // True when nothing was ever started.
    return !process_ || process_->waitForFinished(timeoutMs);
}

void IlvaneSandbox::stop() {
    if (!isRunning())
        return;
    // Sends SIGTERM and allows 3 s, then sends SIGKILL and allows another 3 s.
    process_->terminate();
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

namespace {
QStringList searchWindows(qint64 pid, const QString& titlePattern, bool onlyVisible) {
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--all")}; // every condition, not any
    if (onlyVisible)
        arguments << QStringLiteral("--onlyvisible");
    arguments << QStringLiteral("--pid") << QString::number(pid) << QStringLiteral("--name") << titlePattern;
    // xdotool prints one window id per line; no match gives an empty list.
    return IlvaneSandbox::xdotool(arguments).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

QStringList IlvaneSandbox::visibleWindows(const QString& titlePattern) const {
    return isRunning() ? searchWindows(process_->processId(), titlePattern, true) : QStringList();
}

QStringList IlvaneSandbox::windows(const QString& titlePattern) const {
    return isRunning() ? searchWindows(process_->processId(), titlePattern, false) : QStringList();
}

QString IlvaneSandbox::waitForWindow(const QString& titlePattern, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    // The body runs at least once, so a timeout of 0 still checks one time.
    do {
        const QStringList ids = visibleWindows(titlePattern);
        if (!ids.isEmpty())
            return ids.first();
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return {};
}

bool IlvaneSandbox::waitForNoWindow(const QString& titlePattern, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (visibleWindows(titlePattern).isEmpty())
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

QString IlvaneSandbox::windowTitle(const QString& windowId) const {
    return xdotool({QStringLiteral("getwindowname"), windowId});
}

QRect IlvaneSandbox::geometry(const QString& windowId) {
    // `--shell` prints lines such as "WIDTH=24". A missing key parses as 0, giving an empty
    // rectangle.
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId});
    auto value = [&](const char* name) {
        const QRegularExpression pattern(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(name)),
                                         QRegularExpression::MultilineOption);
        return pattern.match(shell).captured(1).toInt();
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

// A tray icon is taken to be a visible window of the process at most 64 wide, lying within the
// bottom 64 pixels of the screen. For a height of 1080 that means top ≥ 1016 and bottom < 1080.
QString IlvaneSandbox::waitForTrayIcon(int timeoutMs) const {
    // getdisplaygeometry prints "WIDTH HEIGHT", so item 1 is the height.
    const QStringList size = xdotool({QStringLiteral("getdisplaygeometry")}).split(QLatin1Char(' '));
    const int screenHeight = size.value(1).toInt();
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (isRunning()) {
            const QStringList shown =
                xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(process_->processId())})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& id : shown) {
                const QRect place = geometry(id);
                if (place.width() <= 64 && place.bottom() < screenHeight && place.top() >= screenHeight - 64)
                    return id;
            }
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return {};
}

QString IlvaneSandbox::xdotool(const QStringList& arguments) {
    return run(QStringLiteral("xdotool"), arguments);
}

QString IlvaneSandbox::screenshot(const QString& name) {
    const QString folder = QStringLiteral(ILVANE_SCREENSHOTS);
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // ImageMagick's import captures the whole root window. The path is returned even if the
    // capture failed.
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    return file;
}

QString IlvaneSandbox::output() const {
    if (!process_)
        return {};
    // readAll consumes the buffer, so each call returns only text printed since the last one.
    QString text = QString::fromLocal8Bit(process_->readAll());
    // A program that never started has no output of its own, so its name and Qt's error text are
    // appended instead.
    if (process_->error() == QProcess::FailedToStart)
        text += process_->program() + QStringLiteral(": ") + process_->errorString();
    return text;
}
