#pragma once

#include "store/alertrecord.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// Alerts from an iCalendar file (RFC 5545) written by a calendar program or by Ilvane's export.
//
// An event or a task becomes one alert, at its earliest alarm (an alarm relative to its start or end, or
// at a fixed moment) or, without an alarm, at its start (a task: at its due time, else its start):
// - once: the date "dd/mm/yy" and the time "hh:mm" in the computer's local time;
// - repeated every week on one weekday: that weekday's word; every day: "jours"; with the time;
// - an all-day event without an alarm: the date and "Start" (shown at the program's start that day);
//   repeated every week: the weekday's word and "00:00"; every day: "Tous" and "Start".
// The summary is the message (the alarm's description when there is no summary).
// A component that carries X-ILVANE-RECORD (written by the export) is restored from it as it was.
// Cancelled events and completed tasks are left out; other kinds of components are not alerts.
//
// Anything that an alert cannot hold is refused with the reason: another kind of repetition, a time
// zone whose times do not stay at one local time, a time with seconds, a year outside 2000 to 2099, a
// text longer than 300 characters or with characters outside Windows-1252, a summary that would read as
// a launch ("Lancer:", "Jouer:"), a line the parser cannot read. Nothing is to be written then: the
// caller keeps all or nothing.
namespace CalendarImport {

struct [[nodiscard]] Result {
    QList<AlertRecord> records; // in the calendar's order
    QStringList refusals;       // in French, one line each, naming the component
    int leftOut = 0;            // cancelled events and completed tasks
};

Result read(const QByteArray& calendar);

} // namespace CalendarImport
