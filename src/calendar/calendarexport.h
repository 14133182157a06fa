#pragma once

#include "platform/refusable.h"
#include "store/alertrecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

// A profile's alerts as an iCalendar text (RFC 5545) that calendar programs read.
//
// Times are floating (no time zone): an alert comes at its clock time wherever the computer is, and a
// calendar shows a floating time in its own zone unchanged. Each alert becomes one component, in order:
// - a date and a time: an event at that time, with a display alarm at its start carrying the message;
// - a date and "Start": an all-day event on that date;
// - a weekday word or "jours" with a time: an event repeated every week on that day or every day,
//   starting on the first such day from `now` on; a weekday at "00:00" (at the program's start that day)
//   is an all-day event repeated every week, without an alarm, so that no phone rings at midnight;
// - "Tous" (at every start): a task without dates.
// Launches and system actions get a summary and a description naming the file or the action and no
// alarm, since Ilvane itself performs them. Every component also carries the exact 314 bytes of its
// record, in base64, in the property X-ILVANE-RECORD: Ilvane's import restores the record from it, so
// that whatever the export writes reads back as the same records, byte for byte.
//
// Only records the editor could have written are exported (EditorRecord): the import refuses any other
// from a calendar, so they are named as left out instead (a date that does not exist, a hidden control
// character, a day left empty).
namespace CalendarExport {

inline constexpr const char* RecordProperty = "X-ILVANE-RECORD";

struct [[nodiscard]] Calendar {
    QByteArray text;     // UTF-8, CR LF line ends
    int written = 0;     // alerts in it
    QStringList leftOut; // "Ilvane n° 3 « 31/02/04 | 25:00 | Jamais » : reason", in the profile's order
};
// `now` dates the export (DTSTAMP) and places the first occurrence of repeated alerts.
Calendar write(const QList<AlertRecord>& records, const QDateTime& now);

// One alert as one calendar resource, as a CalDAV server keeps it: a calendar holding its one event or
// task, named `uid`, written as write() writes it; refused with the reason for a record the editor could
// not have written.
Refusable<QByteArray> resource(const AlertRecord& record, const QByteArray& uid, const QDateTime& now);

} // namespace CalendarExport
