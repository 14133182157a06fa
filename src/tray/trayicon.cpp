#include "tray/trayicon.h"

#include "tray/trayicons.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// Whether Qt puts the icon on a D-Bus panel (StatusNotifierItem) rather than into an XEmbed tray: it does
// so when a panel has registered as host with the session's StatusNotifierWatcher, which Qt asks when the
// icon is made.
bool onStatusNotifierPanel() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(WatcherService).value())
        return false;
    QDBusInterface watcher(WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

} // namespace

// Asked before the icon is made: Qt makes its choice then.
SystemTrayIcon::SystemTrayIcon(QObject* parent)
    : TrayIcon(parent), onPanel_(onStatusNotifierPanel()), icon_(new QSystemTrayIcon(this)) {
    // The notification is handled once Qt's own handling of the click is over: what the menu does may
    // remove the icon, and with it the widget that reported the click.
    connect(icon_, &QSystemTrayIcon::activated, this, &SystemTrayIcon::report, Qt::QueuedConnection);
}

SystemTrayIcon::~SystemTrayIcon() = default;

void SystemTrayIcon::report(int reason) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        emit notified(Notification::DoubleClick);
        return;
    case QSystemTrayIcon::Context:
        emit notified(Notification::ContextMenu);
        return;
    case QSystemTrayIcon::Trigger:
        // A panel's left click; on the older tray the single click is only the first half of a double one.
        emit notified(onPanel_ ? Notification::Activate : Notification::Other);
        return;
    default:
        emit notified(Notification::Other);
        return;
    }
}

bool SystemTrayIcon::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::show(Picture picture, const QString& toolTip) {
    icon_->setIcon(picture == Picture::Active ? IlvaneIcons::themedActive() : IlvaneIcons::inactive());
    icon_->setToolTip(toolTip);
    icon_->show();
}

void SystemTrayIcon::setToolTip(const QString& toolTip) {
    icon_->setToolTip(toolTip);
}

void SystemTrayIcon::hide() {
    icon_->hide();
}

bool SystemTrayIcon::isShown() const {
    return icon_->isVisible();
}

// The older tray gets no context menu: there the tray window pops its menu up itself, so that it knows
// when the menu is open.
void SystemTrayIcon::setMenu(QMenu& menu) {
    if (onPanel_)
        icon_->setContextMenu(&menu);
}

void SystemTrayIcon::popUpMenu(QMenu& menu) {
    menu.exec(QCursor::pos());
}
