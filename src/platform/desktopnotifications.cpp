/*
 * Sends Notify and CloseNotification calls to the desktop's notification service over the given
 * D-Bus connection, without waiting for either. show passes the number of the last notification as
 * the one to replace. When the server answers, the callback stores the new number, so the next
 * show replaces that notification and close withdraws it. Until a valid answer has come, the
 * number stays 0 and close sends nothing.
 */
#include "platform/desktopnotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Id = QStringLiteral("com.dorvak.Ilvane");

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(Service, Path, Service, method);
}

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void DesktopNotifications::show(const QString& summary, const QString& body, int timeoutMs) {
    QDBusMessage notify = call(QStringLiteral("Notify"));
    // The desktop entry names the program and its icon; a low urgency: the hour is no alarm.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), Id},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(0))}};
    // The arguments follow the Notify signature: application name, number to replace (0 asks for a
    // new one), icon name, summary, body, no actions, hints, expiry.
    notify << QStringLiteral("Ilvane") << lastId_ << Id << summary << body << QStringList() << hints
           << timeoutMs;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isValid())
            lastId_ = reply.value();
        // The watcher is deleted later rather than at once, because this runs inside its own
        // finished signal.
        finished->deleteLater();
    });
}

void DesktopNotifications::close() {
    if (lastId_ == 0)
        return;
    QDBusMessage closing = call(QStringLiteral("CloseNotification"));
    closing << lastId_;
    bus_.asyncCall(closing);
}
