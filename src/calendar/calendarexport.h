#pragma once

#include "store/alertrecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// A profile's alerts as an iCalendar file (RFC 5545) that calendar programs read.
//
// Times are floating (no time zone): an alert comes at its clock time wherever the computer is, and a
// calendar shows a floating time in its own zone unchanged. Each alert becomes one component, in order:
// - a date and a time: an event at that time, with a display alarm at its start carrying the message;
// - a date and "Start": an all-day event on that date;
// - a weekday word or "jours" with a time: an event repeated every week on that day or every day,
//   starting on the first such day from `now` on;
// - anything else ("Tous", no day, a date no clock shows): a task without dates.
// Launches and system actions get a summary and a description naming the file or the action and no
// alarm, since Ilvane itself performs them. Every component also carries the exact 314 bytes of its
// record, in base64, in the property X-ILVANE-RECORD: Ilvane's import restores the record from it, so
// that an export read back gives the same records, byte for byte.
namespace CalendarExport {

inline constexpr const char* RecordProperty = "X-ILVANE-RECORD";

// The calendar text, UTF-8 with CR LF line ends. `now` dates the export (DTSTAMP) and places the first
// occurrence of repeated alerts.
QByteArray write(const QList<AlertRecord>& records, const QDateTime& now);

} // namespace CalendarExport
