#pragma once

#include "platform/refusable.h"
#include "remote/alertcarrier.h"

#include <QString>

#include <memory>
#include <optional>

// The profile that the command line works on: the one the start-up would load (the stored name, else the
// user's own), in the program's folder.
struct ActiveProfile {
    QString name;
    QString path;

    // Refused when the user has no folder for the program (no home). Nothing is made on the way.
    static Refusable<ActiveProfile> find();
};

// The active profile as the command line reaches it: through the program that runs for the same folder
// when there is one, so that its list, its scheduler and its sync follow at once, else straight in the
// file. The running program is asked for once, when first needed.
class ProfileRoute {
public:
    explicit ProfileRoute(ActiveProfile profile);
    ~ProfileRoute();
    ProfileRoute(const ProfileRoute&) = delete;
    ProfileRoute& operator=(const ProfileRoute&) = delete;

    const QString& name() const { return profile_.name; }
    const QString& path() const { return profile_.path; }

    // Whether a running program serves the profile's folder: the command line then speaks to it over the
    // session bus (AlertBusClient).
    bool throughTheProgram();
    // The profile's alerts, carried to that program, or changed in the file (its folder made when missing).
    AlertCarrier& alerts();

private:
    ActiveProfile profile_;
    std::optional<bool> throughTheProgram_;
    std::unique_ptr<AlertCarrier> alerts_;
};
