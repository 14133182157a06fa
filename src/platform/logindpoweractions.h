#pragma once

#include "platform/poweractions.h"

#include <QDBusConnection>

// The power requests through systemd-logind (org.freedesktop.login1) on the system bus, never
// interactive: PowerOff, Reboot, Suspend, and log-off as the termination of the user's current session.
class LogindPowerActions final : public PowerActions {
public:
    explicit LogindPowerActions(QDBusConnection bus = QDBusConnection::systemBus());

    [[nodiscard]] std::optional<QString> powerOff() override;
    [[nodiscard]] std::optional<QString> reboot() override;
    [[nodiscard]] std::optional<QString> suspend() override;
    [[nodiscard]] std::optional<QString> logOff() override;

private:
    std::optional<QString> callManager(const QString& method, const QVariantList& arguments);
    QDBusConnection bus_;
};
