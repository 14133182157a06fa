#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// The desktop's notifications (org.freedesktop.Notifications on the session bus). A notification shown
// replaces the one shown before it, so that a program that notifies every hour keeps one on screen. The
// calls never wait for the answer: a desktop without the service shows nothing.
class DesktopNotifications final : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);

    // Shows the notification for `timeoutMs` (the server's own time when negative).
    void show(const QString& summary, const QString& body, int timeoutMs);
    // Withdraws the notification last shown, if it is still there.
    void close();
    // The server's number for the notification last shown; 0 before its answer.
    uint lastShown() const { return lastId_; }

private:
    QDBusConnection bus_;
    uint lastId_ = 0;
};
