/*
 * Stands a fake notification server on a private bus for tests: start() hands a new Server to the
 * bus, whose handleMessage records each method call through note() and then replies. The record
 * and the numbering counter are shared between the server's thread and the test, so both are
 * touched only under the mutex; calls() gives the test a copy.
 */
#pragma once

#include "support/privatebusservice.h"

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
        return bus_.start(QStringLiteral("org.freedesktop.Notifications"),
                          QStringLiteral("/org/freedesktop/Notifications"), new Server(*this));
    }

    void stop() { bus_.stop(); }

    QString address() const { return bus_.address(); }
    QString failure() const { return bus_.failure(); }
    // A copy taken under the lock, so the test can read it while the server thread keeps noting
    // calls.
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
            // The call is noted before any reply goes out, so once a client has its answer the
            // call is already listed.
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
        // Only Notify draws a number: the first gets 7, the next 8; any other member gets 0 and
        // leaves the counter alone.
        return call.member == QLatin1String("Notify") ? nextId_++ : 0;
    }
    PrivateBusService bus_;
    QMutex mutex_;
    QList<Call> calls_;
    uint nextId_ = 7;
};
