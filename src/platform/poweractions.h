#pragma once

#include "platform/refusable.h"

// The machine's and the session's power requests, made without asking the user. Each is refused with the
// system's reason (the D-Bus error's message) when the system does not accept the request. A refusal
// must reach the user, so the answer may not be dropped.
class PowerActions {
public:
    virtual ~PowerActions() = default;
    virtual Done powerOff() = 0;
    virtual Done reboot() = 0;
    virtual Done suspend() = 0;
    virtual Done logOff() = 0; // ends the user's current session
};
