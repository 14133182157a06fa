#pragma once

#include "platform/refusable.h"
#include "remote/alertcarrier.h"

#include <QString>

#include <memory>

// The profile that the command line works on: the one the start-up would load (the stored name, else the
// user's own), in the program's folder.
struct ActiveProfile {
    QString name;
    QString path;

    // Refused when the user has no folder for the program (no home). Nothing is made on the way.
    static Refusable<ActiveProfile> find();

    // The alerts of the active profile, carried to the program that runs for the same folder when there is
    // one, so that its list and scheduler follow at once, else changed straight in the file (its folder made
    // when missing).
    static Refusable<std::unique_ptr<AlertCarrier>> carrier();
};
