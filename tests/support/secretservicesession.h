#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <optional>
#include <sys/prctl.h>

// The desktop's secret store as this test process sees it, made by the test: HOME, the XDG folders and
// the runtime folder in a temporary folder, and one of three sessions:
//   NoBus             no session bus at all;
//   BusWithoutService a session bus on which no Secret Service answers;
//   UnlockedKeyring   that bus, with Debian's GNOME Keyring as its Secret Service: a "login" keyring made
//                     at its start with `kKeyringPassword` and unlocked, the default collection.
// The bus starts no service by itself (it has no service folders), so nothing of the machine's is started
// behind the test's back. Start it before the process first speaks D-Bus: Qt and libsecret keep the
// session bus they first find. Everything started here stops when this object goes, and with the test
// process if it dies.
class SecretServiceSession {
public:
    enum class Kind { NoBus, BusWithoutService, UnlockedKeyring };
    static constexpr const char* kKeyringPassword = "clé du trousseau d'essai";
    static constexpr const char* kLogin = "/org/freedesktop/secrets/collection/login";

    explicit SecretServiceSession(Kind kind) : kind_(kind) {}
    ~SecretServiceSession() { stop(); }
    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;

    bool start(QString* why) {
        if (!root_.isValid())
            return refuse(why, QStringLiteral("no temporary folder"));
        for (const QString& folder : {home(), runtime()})
            if (!QDir().mkpath(folder))
                return refuse(why, QStringLiteral("cannot make ") + folder);
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", home().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home() + QStringLiteral("/.cache")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime().toUtf8());
        // Neither an X display (D-Bus would start a bus for it) nor a desktop's name (QtKeychain would look
        // for KWallet on a Plasma session): the Secret Service, through libsecret, and nothing else.
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
              "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "DBUS_SESSION_BUS_ADDRESS"})
            qunsetenv(name);
        if (kind_ == Kind::NoBus)
            return true;
        if (!startBus(why))
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
        return kind_ == Kind::UnlockedKeyring ? startKeyring(why) : true;
    }

    void stop() {
        QDBusConnection::disconnectFromBus(connectionName());
        for (QProcess* process : {&keyring_, &bus_}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QString home() const { return root_.filePath(QStringLiteral("home")); }
    QString address() const { return address_; }
    QString keyringLog() {
        keyringLog_ += keyring_.readAllStandardError();
        return QString::fromUtf8(keyringLog_);
    }

    // Locks the login keyring, as the desktop does when the screen locks or after a while.
    bool lockKeyring() {
        QDBusMessage lock =
            secretService(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(QString::fromLatin1(kLogin))});
        return bus().call(lock, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    }

    // What another client of the Secret Service (libsecret's secret-tool) finds under these attributes;
    // nullopt when it finds nothing.
    static std::optional<QString> lookup(const QStringList& attributes) {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + attributes);
        if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // Every file under HOME, as paths relative to it.
    QStringList filesInHome() const {
        QStringList files;
        QDirIterator it(home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(home()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // The files under HOME that hold `bytes` anywhere in them.
    QStringList filesInHomeHolding(const QByteArray& bytes) const {
        QStringList holding;
        for (const QString& name : filesInHome()) {
            QFile file(QDir(home()).filePath(name));
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
                holding << name;
        }
        return holding;
    }

private:
    // A session bus of the test's own: no service folders, only the test's own account.
    static constexpr const char* BusConfiguration = R"(<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

    bool startBus(QString* why) {
        QFile file(root_.filePath(QStringLiteral("bus.conf")));
        const QByteArray configuration = QString::fromLatin1(BusConfiguration).arg(runtime()).toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(configuration) != configuration.size())
            return refuse(why, QStringLiteral("the bus's configuration could not be written"));
        file.close();
        diesWithTheTest(bus_);
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + file.fileName(), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
        if (!bus_.waitForStarted(10000))
            return refuse(why, QStringLiteral("dbus-daemon does not start: ") + bus_.errorString());
        QDeadlineTimer deadline(10000);
        while (!bus_.canReadLine() && !deadline.hasExpired())
            bus_.waitForReadyRead(100);
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        if (address_.isEmpty())
            return refuse(why, QStringLiteral("dbus-daemon gave no address"));
        return true;
    }

    // GNOME Keyring with its Secret Service only, in the foreground so that the test holds it. `--unlock`
    // reads the login keyring's password from standard input and makes that keyring when it is missing.
    bool startKeyring(QString* why) {
        diesWithTheTest(keyring_);
        keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"),
                        QStringLiteral("--unlock")});
        if (!keyring_.waitForStarted(10000))
            return refuse(why,
                          QStringLiteral("gnome-keyring-daemon does not start: ") + keyring_.errorString());
        keyring_.write(kKeyringPassword);
        keyring_.waitForBytesWritten(10000); // no event loop runs to write it below
        keyring_.closeWriteChannel();
        // Ready once the login keyring is the default collection.
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && keyring_.state() == QProcess::Running) {
            QDBusMessage alias =
                secretService(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
            alias << QStringLiteral("default");
            const QDBusReply<QDBusObjectPath> reply = bus().call(alias, QDBus::Block, 2000);
            if (reply.isValid() && reply.value().path() == QLatin1String(kLogin))
                return true;

            QThread::msleep(50);
        }
        return refuse(why,
                      QStringLiteral("gnome-keyring-daemon made no unlocked login keyring: ") + keyringLog());
    }

    QDBusMessage secretService(const QString& interface, const QString& method) const {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                              QStringLiteral("/org/freedesktop/secrets"), interface, method);
    }

    // The fixture's own connection, apart from the one the code under test uses.
    QDBusConnection bus() const { return QDBusConnection::connectToBus(address_, connectionName()); }
    QString connectionName() const {
        return QStringLiteral("secret-service-session-%1").arg(quintptr(this), 0, 16);
    }
    QString runtime() const { return root_.filePath(QStringLiteral("runtime")); }

    static void diesWithTheTest(QProcess& process) {
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }

    static bool refuse(QString* why, const QString& text) {
        if (why)
            *why = text;
        return false;
    }

    Kind kind_;
    QTemporaryDir root_;
    QProcess bus_;
    QProcess keyring_;
    QString address_;
    QByteArray keyringLog_;
};
