#pragma once

#include "calendar/calendarimport.h"
#include "platform/filesystem.h"
#include "store/alertrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A profile file's alerts to an iCalendar file and back: the command line and the Profils page both
// use these. The profile is read and written as every part of the program does (ProfileFile), so a
// running program follows the change. An import is planned first (planImport), shown to the user, and
// only then written (appendToProfile), which adds exactly the records it is given.
namespace CalendarTransfer {

struct [[nodiscard]] ExportOutcome {
    FileError error; // in French; nothing written when set
    int exported = 0;
    QStringList leftOut;    // the alerts no editor could have written, each named with its reason
    bool noProfile = false; // the profile does not exist yet: the calendar written is empty
};
// Writes the profile's alerts to the calendar file, replacing it whole. A profile that does not exist
// yet (a user who never started Ilvane) has no alerts: the calendar is empty.
ExportOutcome exportProfile(FileSystem& files, const QString& profilePath, const QString& calendarPath,
                            const QDateTime& now);

struct [[nodiscard]] ImportPlan {
    FileError error; // in French: the calendar file could not be read
    CalendarImport::Plan plan;
};
// Reads the calendar file and plans its import. Nothing is written.
ImportPlan planImport(FileSystem& files, const QString& calendarPath);

struct [[nodiscard]] AppendOutcome {
    FileError error; // in French: the profile could not be read or written
    QString refusal; // in French: the profile cannot take that many alerts; nothing written
    bool written() const { return !error && refusal.isEmpty(); }
};
// Adds the records after the profile's own (the profile is created when missing), in one rewrite.
AppendOutcome appendToProfile(FileSystem& files, const QString& profilePath,
                              const QList<AlertRecord>& records);

} // namespace CalendarTransfer
