#pragma once

#include "platform/filesystem.h"
#include "store/alertrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A profile file's alerts to an iCalendar file and back: the command line and the Profils page both
// use these. The profile is read and written as every part of the program does (ProfileFile), so a
// running program follows the change.
namespace CalendarTransfer {

struct [[nodiscard]] ExportOutcome {
    FileError error; // in French; nothing written when set
    int exported = 0;
};
// Writes the profile's alerts to the calendar file, replacing it whole.
ExportOutcome exportProfile(FileSystem& files, const QString& profilePath, const QString& calendarPath,
                            const QDateTime& now);

struct [[nodiscard]] ImportOutcome {
    FileError error;          // in French: the files could not be read or written
    QStringList refusals;     // what the calendar holds that an alert cannot: nothing was written
    QList<AlertRecord> added; // appended to the profile, in the calendar's order
    int leftOut = 0;          // cancelled events and completed tasks
    bool written() const { return !error && refusals.isEmpty(); }
};
// Appends the calendar's alerts to the profile (created when missing), or nothing at all when any part
// of the calendar cannot become an alert.
ImportOutcome importIntoProfile(FileSystem& files, const QString& profilePath, const QString& calendarPath);

} // namespace CalendarTransfer
