#pragma once

#include <QString>

// Facts about the system and its user.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // The logged-in account's login name; empty when the system gives none.
    virtual QString userName() const = 0;
    // "NT" or "9x" on the Windows families the alerts' system actions were first made for; empty
    // elsewhere, which leaves every system action available.
    virtual QString osFamily() const = 0;
};

class LinuxSystemInfo final : public SystemInfo {
public:
    QString userName() const override;
    QString osFamily() const override { return {}; }
};
