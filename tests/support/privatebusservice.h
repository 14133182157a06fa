#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

// A D-Bus daemon of the test's own, and on it at most one service: a virtual object that answers from a
// thread of its own, so that it answers while the test waits without an event loop (the end-to-end
// harness sleeps between its looks at the screen). Nothing here can reach the machine's real buses.
class PrivateBusService {
public:
    PrivateBusService() = default;
    PrivateBusService(const PrivateBusService&) = delete;
    PrivateBusService& operator=(const PrivateBusService&) = delete;
    ~PrivateBusService() { stop(); }

    // The bus started next lets every account of the machine connect, not only the test's own: a program
    // that the test runs as another account then reaches it.
    void openToEveryAccount() { everyAccount_ = true; }

    // Starts the bus alone; false with `failure` set when it could not.
    bool startBus() {
        QString configuration = QStringLiteral("--session");
        if (everyAccount_) {
            QFile file(configDir_.filePath(QStringLiteral("bus.conf")));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(EveryAccountBus) != qint64(qstrlen(EveryAccountBus)))
                return fail(QStringLiteral("the bus's configuration could not be written"));
            configuration = QStringLiteral("--config-file=") + file.fileName();
        }
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {configuration, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(10000))
            return fail(QStringLiteral("dbus-daemon could not be started"));
        QDeadlineTimer deadline(10000);
        while (!daemon_.canReadLine() && !deadline.hasExpired())
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty())
            return fail(QStringLiteral("dbus-daemon gave no address"));
        return true;
    }

    // Starts the bus and serves `object` (taken over) at `path` under the name `service`.
    bool start(const QString& service, const QString& path, QDBusVirtualObject* object,
               QDBusConnection::VirtualObjectRegisterOption option = QDBusConnection::SingleNode) {
        object_ = object;
        path_ = path;
        if (!startBus())
            return false;
        QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName());
        if (!bus.isConnected())
            return fail(service + QStringLiteral(" could not connect to its bus"));
        // Registered first: the connection gives the object helpers of its own, which must move with it.
        if (!bus.registerVirtualObject(path, object_, option))
            return fail(service + QStringLiteral(" could not register its object"));
        object_->moveToThread(&thread_);
        thread_.start();
        if (!bus.registerService(service))
            return fail(QStringLiteral("the name ") + service + QStringLiteral(" could not be taken"));
        return true;
    }

    void stop() {
        if (object_) {
            // The object is taken off the connection here, at once: left to the connection's own closing,
            // which runs on Qt's D-Bus thread, it would be looked at after it was deleted below.
            QDBusConnection(connectionName()).unregisterObject(path_, QDBusConnection::UnregisterTree);
            QDBusConnection::disconnectFromBus(connectionName());
            thread_.quit();
            thread_.wait();
            delete object_;
            object_ = nullptr;
        }
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            daemon_.waitForFinished(5000);
        }
    }

    // The bus's address, for DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS or
    // QDBusConnection::connectToBus.
    QString address() const { return address_; }
    QString failure() const { return failure_; }

private:
    // A session bus as Debian's, whose connections are not limited to the account that runs it.
    static constexpr const char* EveryAccountBus = R"(<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

    bool fail(const QString& why) {
        failure_ = why;
        return false;
    }
    QString connectionName() const {
        return QStringLiteral("ilvane-private-bus-%1").arg(quintptr(this), 0, 16);
    }

    bool everyAccount_ = false;
    QTemporaryDir configDir_;
    QProcess daemon_;
    QString address_;
    QString failure_;
    QString path_;
    QThread thread_;
    QDBusVirtualObject* object_ = nullptr;
};
