#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QVariantList>

// A session bus of the test's own (a dbus-daemon it starts) on which a stand-in notification server
// answers as org.freedesktop.Notifications. It notes every call with its arguments and gives the
// notifications the numbers 7, 8, 9 ...; it answers from a thread of its own.
class FakeNotifications {
public:
    struct Call {
        QString member;
        QVariantList arguments;
    };

    FakeNotifications() = default;
    FakeNotifications(const FakeNotifications&) = delete;
    FakeNotifications& operator=(const FakeNotifications&) = delete;
    ~FakeNotifications() { stop(); }

    bool start() {
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(10000))
            return fail(QStringLiteral("dbus-daemon could not be started"));
        QDeadlineTimer deadline(10000);
        while (!daemon_.canReadLine() && !deadline.hasExpired())
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty())
            return fail(QStringLiteral("dbus-daemon gave no address"));
        QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName());
        if (!bus.isConnected())
            return fail(QStringLiteral("the notification server could not connect to its bus"));
        server_ = new Server(*this);
        if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), server_))
            return fail(QStringLiteral("the notification server could not register its object"));
        server_->moveToThread(&thread_);
        thread_.start();
        if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
            return fail(QStringLiteral("the name org.freedesktop.Notifications could not be taken"));
        return true;
    }

    void stop() {
        if (server_) {
            QDBusConnection::disconnectFromBus(connectionName());
            thread_.quit();
            thread_.wait();
            delete server_;
            server_ = nullptr;
        }
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            daemon_.waitForFinished(5000);
        }
    }

    QString address() const { return address_; }
    QString failure() const { return failure_; }
    QList<Call> calls() {
        QMutexLocker lock(&mutex_);
        return calls_;
    }

private:
    class Server final : public QDBusVirtualObject {
    public:
        explicit Server(FakeNotifications& owner) : owner_(owner) {}
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
            if (message.type() != QDBusMessage::MethodCallMessage)
                return false;
            const uint id = owner_.note({message.member(), message.arguments()});
            if (message.member() == QLatin1String("Notify"))
                connection.send(message.createReply(QVariant::fromValue(id)));
            else
                connection.send(message.createReply());
            return true;
        }

    private:
        FakeNotifications& owner_;
    };

    uint note(const Call& call) {
        QMutexLocker lock(&mutex_);
        calls_ << call;
        return call.member == QLatin1String("Notify") ? nextId_++ : 0;
    }
    bool fail(const QString& why) {
        failure_ = why;
        return false;
    }
    QString connectionName() const {
        return QStringLiteral("ilvane-fake-notifications-%1").arg(quintptr(this), 0, 16);
    }

    QProcess daemon_;
    QString address_;
    QString failure_;
    QThread thread_;
    Server* server_ = nullptr;
    QMutex mutex_;
    QList<Call> calls_;
    uint nextId_ = 7;
};
