#pragma once

#include "support/privatebusservice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QThread>

// A session bus of the test's own (a dbus-daemon it starts) on which a stand-in panel answers as
// org.kde.StatusNotifierWatcher: a StatusNotifierItem host is registered, and every item that registers
// is noted. Qt's xcb platform then puts a program's tray icon on this bus rather than into an XEmbed tray.
// It answers from a thread of its own, so that it answers while the test waits without an event loop.
class FakeStatusNotifierWatcher {
public:
    FakeStatusNotifierWatcher() = default;
    FakeStatusNotifierWatcher(const FakeStatusNotifierWatcher&) = delete;
    FakeStatusNotifierWatcher& operator=(const FakeStatusNotifierWatcher&) = delete;
    ~FakeStatusNotifierWatcher() { stop(); }

    // Lets a program that runs as another account register on the bus (before start()).
    void openToEveryAccount() { bus_.openToEveryAccount(); }

    // Starts the bus and the watcher on it; false with `failure` set when it could not.
    bool start() {
        return bus_.start(QStringLiteral("org.kde.StatusNotifierWatcher"),
                          QStringLiteral("/StatusNotifierWatcher"), new Watcher(*this));
    }

    void stop() { bus_.stop(); }

    // The bus's address, for DBUS_SESSION_BUS_ADDRESS or QDBusConnection::connectToBus.
    QString address() const { return bus_.address(); }
    QString failure() const { return bus_.failure(); }

    // The bus names of the items registered so far (the name given, else the caller's).
    QStringList items() {
        QMutexLocker lock(&mutex_);
        return items_;
    }

private:
    class Watcher final : public QDBusVirtualObject {
    public:
        explicit Watcher(FakeStatusNotifierWatcher& owner) : owner_(owner) {}

        QString introspect(const QString&) const override {
            return QStringLiteral(
                "<interface name=\"org.kde.StatusNotifierWatcher\">"
                "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" "
                "direction=\"in\"/></method>"
                "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" "
                "direction=\"in\"/></method>"
                "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
                "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
                "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
                "</interface>");
        }

        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
            if (message.type() != QDBusMessage::MethodCallMessage)
                return false;
            const QString member = message.member();
            if (member == QLatin1String("Introspect")) {
                connection.send(message.createReply(QStringLiteral("<node>") + introspect(message.path()) +
                                                    QStringLiteral("</node>")));
                return true;
            }
            if (member == QLatin1String("RegisterStatusNotifierItem")) {
                const QString given = message.arguments().value(0).toString();
                owner_.noteItem(given.startsWith(QLatin1Char('/')) || given.isEmpty() ? message.service()
                                                                                      : given);
                connection.send(message.createReply());
                return true;
            }
            if (member == QLatin1String("Get")) {
                connection.send(message.createReply(
                    QVariant::fromValue(QDBusVariant(property(message.arguments().value(1).toString())))));
                return true;
            }
            if (member == QLatin1String("GetAll")) {
                QVariantMap all;
                for (const char* name :
                     {"RegisteredStatusNotifierItems", "IsStatusNotifierHostRegistered", "ProtocolVersion"})
                    all.insert(QLatin1String(name), property(QLatin1String(name)));
                connection.send(message.createReply(all));
                return true;
            }
            connection.send(message.createReply());
            return true;
        }

    private:
        QVariant property(const QString& name) const {
            if (name == QLatin1String("IsStatusNotifierHostRegistered"))
                return true;
            if (name == QLatin1String("ProtocolVersion"))
                return 0;
            return owner_.items();
        }
        FakeStatusNotifierWatcher& owner_;
    };

    void noteItem(const QString& service) {
        QMutexLocker lock(&mutex_);
        items_ << service;
    }

    PrivateBusService bus_;
    QMutex mutex_;
    QStringList items_;
};
