#include "tray/trayicon.h"

#include "tray/trayicons.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// Asks the session bus, as Qt does before it makes the icon, whether a D-Bus panel hosts tray icons.
bool sessionHasStatusNotifierHost(bool& watcherRegistered) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    watcherRegistered =
        bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(WatcherService).value();
    if (!watcherRegistered)
        return false;
    QDBusInterface watcher(WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

bool onStatusNotifierPanel() {
    bool watcherRegistered = false;
    const bool hostRegistered = sessionHasStatusNotifierHost(watcherRegistered);
    return SystemTrayIcon::qtUsesStatusNotifierItem(QGuiApplication::platformName(), watcherRegistered,
                                                    hostRegistered);
}

} // namespace

bool SystemTrayIcon::qtUsesStatusNotifierItem(const QString& platformName, bool watcherRegistered,
                                              bool hostRegistered) {
    if (platformName != QLatin1String("xcb"))
        return true;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    Q_UNUSED(hostRegistered)
    return watcherRegistered;
#else
    return watcherRegistered && hostRegistered;
#endif
}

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
