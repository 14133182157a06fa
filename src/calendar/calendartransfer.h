#pragma once

#include "calendar/calendarimport.h"
#include "platform/filesystem.h"
#include "store/alertrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A profile file's alerts to an iCalendar file, and a calendar file's import planned: the command line and
// the Profils page both use these. An import is planned first (planImport), shown to the user, and only then
// written, by adding exactly the records planned to the profile (ScriptedAlerts::addRecords, under the
// profile's lock, or through the running program), so that a running program follows the change.
namespace CalendarTransfer {

struct ExportReport {
    int exported = 0;
    QStringList leftOut;    // the alerts no editor could have written, each named with its reason
    bool noProfile = false; // the profile does not exist yet: the calendar written is empty
};
// Writes the profile's alerts to the calendar file, replacing it whole. A profile that does not exist
// yet (a user who never started Ilvane) has no alerts: the calendar is empty.
Refusable<ExportReport> exportProfile(FileSystem& files, const QString& profilePath,
                                      const QString& calendarPath, const QDateTime& now);

// Reads the calendar file and plans its import. Nothing is written. Refused with the cause File when the
// file cannot be read, and with the cause Refused when its text as a whole is not a calendar.
Refusable<CalendarImport::Plan> planImport(FileSystem& files, const QString& calendarPath);

} // namespace CalendarTransfer
