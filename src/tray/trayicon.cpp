#include "tray/trayicon.h"

#include "tray/trayicons.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

SystemTrayIcon::SystemTrayIcon(QObject* parent) : TrayIcon(parent), icon_(new QSystemTrayIcon(this)) {
    // No context menu is handed to Qt: the tray window pops its menu up itself, so that it knows when the
    // menu is open. The notification is handled once Qt's own handling of the click is over: what the menu
    // does may remove the icon, and with it the widget that reported the click.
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
    default:
        emit notified(Notification::Other);
        return;
    }
}

bool SystemTrayIcon::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::show(Picture picture, const QString& toolTip) {
    icon_->setIcon(picture == Picture::Active ? IlvaneIcons::active() : IlvaneIcons::inactive());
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

void SystemTrayIcon::popUpMenu(QMenu& menu) {
    menu.exec(QCursor::pos());
}
