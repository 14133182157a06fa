#pragma once

#include <QString>

#include <optional>

// The machine's and the session's power requests, made without asking the user. Each returns the
// failure's description, or nothing when the request was accepted.
class PowerActions {
public:
    virtual ~PowerActions() = default;
    virtual std::optional<QString> powerOff() = 0;
    virtual std::optional<QString> reboot() = 0;
    virtual std::optional<QString> suspend() = 0;
    virtual std::optional<QString> logOff() = 0; // ends the user's current session
};
