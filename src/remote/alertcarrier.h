#pragma once

#include "platform/refusable.h"
#include "store/alertrecord.h"
#include "store/alertrow.h"

#include <QList>
#include <QString>

// Where a script's change of the alerts goes: straight into the active profile's file (ScriptedAlerts), or
// to the program that runs for the same folder of profiles (AlertBusClient), which makes the change on its
// own profile with the same ScriptedAlerts and whose list follows at once. Either way the file ends the
// same. The command line chooses one once and speaks to it alone.
class AlertCarrier {
public:
    // An alert as listed: its place in the profile counted from 1, its texts trimmed.
    struct Listed {
        int index = 0;
        AlertRow row;
    };

    virtual ~AlertCarrier() = default;

    // Adds the alert given by its three texts at the end of the profile; gives its place.
    virtual Refusable<int> add(const QString& date, const QString& time, const QString& message) = 0;
    virtual Refusable<QList<Listed>> list() = 0;
    // Removes the alert at `index` when it is still `expected` (compared as stored: cut to the fields'
    // widths and trimmed); another alert there, or none, is refused and nothing changes.
    virtual Done remove(int index, const AlertRow& expected) = 0;
    // Adds records decided beforehand (a calendar's) at the end of the profile, in one change: all of them,
    // or none when one is not a record the editor could have written. Gives the place of the first.
    virtual Refusable<int> addRecords(const QList<AlertRecord>& records) = 0;
};
