#pragma once

#include "support/privatebusservice.h"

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
        if (!withService)
            return bus_.startBus();
        return bus_.start(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          new Service(*this), QDBusConnection::SubPath);
    }

    void stop() { bus_.stop(); }

    // The bus's address, for DBUS_SYSTEM_BUS_ADDRESS or QDBusConnection::connectToBus.
    QString address() const { return bus_.address(); }
    QString failure() const { return bus_.failure(); }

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

    PrivateBusService bus_;
    QMutex mutex_;
    QStringList calls_;
    std::optional<Refusal> refusal_;
};
