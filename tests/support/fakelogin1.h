#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <optional>

// A bus of the test's own (a dbus-daemon it starts) on which a fake systemd-logind answers as
// org.freedesktop.login1: the power requests, and log-off through the caller's session. Every call is
// noted; a refusal, once set, answers every request with that D-Bus error. Without the service the bus
// is there and no logind answers on it. Nothing here can reach the machine's real system bus.
//
// The fake answers from a thread of its own, so that it answers while the test waits without an event
// loop (the end-to-end harness sleeps between its looks at the screen).
class FakeLogin1 {
public:
    static inline const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/_37");

    struct Refusal {
        QString errorName;
        QString errorMessage;
    };

    FakeLogin1() = default;
    FakeLogin1(const FakeLogin1&) = delete;
    FakeLogin1& operator=(const FakeLogin1&) = delete;
    ~FakeLogin1() { stop(); }

    // Starts the bus and, unless told not to, the service on it; false with `failure` set when it could
    // not.
    bool start(bool withService = true) {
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
        if (!withService)
            return true;

        QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName());
        if (!bus.isConnected())
            return fail(QStringLiteral("the fake login1 could not connect to its bus"));
        service_ = new Service(*this);
        // Registered first: the connection gives the object helpers of its own, which must move with it.
        if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), service_,
                                       QDBusConnection::SubPath))
            return fail(QStringLiteral("the fake login1 could not register its object"));
        service_->moveToThread(&thread_);
        thread_.start();
        if (!bus.registerService(QStringLiteral("org.freedesktop.login1")))
            return fail(QStringLiteral("the name org.freedesktop.login1 could not be taken"));
        return true;
    }

    void stop() {
        if (service_) {
            // The object is taken off the connection here, at once: left to the connection's own closing,
            // which runs on Qt's D-Bus thread, it would be looked at after it was deleted below.
            QDBusConnection(connectionName())
                .unregisterObject(QStringLiteral("/org/freedesktop/login1"), QDBusConnection::UnregisterTree);
            QDBusConnection::disconnectFromBus(connectionName());
            thread_.quit();
            thread_.wait();
            delete service_;
            service_ = nullptr;
        }
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            daemon_.waitForFinished(5000);
        }
    }

    // The bus's address, for DBUS_SYSTEM_BUS_ADDRESS or QDBusConnection::connectToBus.
    QString address() const { return address_; }
    QString failure() const { return failure_; }

    // Every request is refused with this error from now on; nothing: every request is accepted.
    void refuseWith(std::optional<Refusal> refusal) {
        QMutexLocker lock(&mutex_);
        refusal_ = std::move(refusal);
    }

    // The calls received since the last look: "PowerOff quiet", "Reboot quiet", "Suspend quiet",
    // "GetSessionByPID <pid>", "Terminate <session path>", "TerminateSession <id>".
    QStringList takeCalls() {
        QMutexLocker lock(&mutex_);
        return std::exchange(calls_, {});
    }

private:
    class Service final : public QDBusVirtualObject {
    public:
        explicit Service(FakeLogin1& owner) : owner_(owner) {}

        QString introspect(const QString&) const override { return {}; }

        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
            if (message.type() != QDBusMessage::MethodCallMessage)
                return false;
            const QString member = message.member();
            const QVariantList arguments = message.arguments();
            const QString first = arguments.isEmpty() ? QString() : arguments.first().toString();
            QString call = member;
            if (member == QLatin1String("PowerOff") || member == QLatin1String("Reboot") ||
                member == QLatin1String("Suspend"))
                call +=
                    arguments.value(0).toBool() ? QStringLiteral(" interactive") : QStringLiteral(" quiet");
            else if (member == QLatin1String("Terminate"))
                call += QLatin1Char(' ') + message.path();
            else if (!first.isEmpty())
                call += QLatin1Char(' ') + first;
            const std::optional<Refusal> refusal = owner_.note(call);

            if (member == QLatin1String("GetSessionByPID")) {
                connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(SessionPath))));
                return true;
            }
            if (refusal)
                connection.send(message.createErrorReply(refusal->errorName, refusal->errorMessage));
            else
                connection.send(message.createReply());
            return true;
        }

    private:
        FakeLogin1& owner_;
    };

    std::optional<Refusal> note(const QString& call) {
        QMutexLocker lock(&mutex_);
        calls_ << call;
        return refusal_;
    }

    bool fail(const QString& why) {
        failure_ = why;
        return false;
    }

    QString connectionName() const {
        return QStringLiteral("ilvane-fake-login1-%1").arg(quintptr(this), 0, 16);
    }

    QProcess daemon_;
    QString address_;
    QString failure_;
    QThread thread_;
    Service* service_ = nullptr;
    QMutex mutex_;
    QStringList calls_;
    std::optional<Refusal> refusal_;
};
