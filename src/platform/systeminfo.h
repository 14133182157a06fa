#pragma once

#include <QString>

// Facts about the system and its user.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // The logged-in account's login name; empty when the system gives none.
    virtual QString userName() const = 0;
    // The family token the alerts' system actions depend on: "NT" makes the editor refuse the system
    // actions, "9x" has the screen repainted when the program leaves. This system gives an empty token:
    // every system action is offered and nothing is repainted.
    virtual QString osFamily() const = 0;
};

class LinuxSystemInfo final : public SystemInfo {
public:
    QString userName() const override;
    QString osFamily() const override { return {}; }
};
