#pragma once

#include <QString>

#include <optional>

// The machine's and the session's power requests, made without asking the user. Each returns the
// system's reason when it refused the request (the D-Bus error's message), or nothing when the request
// was accepted. A refusal must reach the user, so the answer may not be dropped.
class PowerActions {
public:
    virtual ~PowerActions() = default;
    [[nodiscard]] virtual std::optional<QString> powerOff() = 0;
    [[nodiscard]] virtual std::optional<QString> reboot() = 0;
    [[nodiscard]] virtual std::optional<QString> suspend() = 0;
    [[nodiscard]] virtual std::optional<QString> logOff() = 0; // ends the user's current session
};
