#pragma once

#include "platform/poweractions.h"

#include <QDBusConnection>

// The power requests through systemd-logind (org.freedesktop.login1) on the system bus, never
// interactive: PowerOff, Reboot, Suspend, and log-off as the termination of the user's current session.
class LogindPowerActions final : public PowerActions {
public:
    explicit LogindPowerActions(QDBusConnection bus = QDBusConnection::systemBus());

    Done powerOff() override;
    Done reboot() override;
    Done suspend() override;
    Done logOff() override;

private:
    Done callManager(const QString& method, const QVariantList& arguments);
    QDBusConnection bus_;
};
