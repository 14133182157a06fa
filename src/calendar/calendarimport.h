#pragma once

#include "platform/refusable.h"
#include "store/alertrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Alerts from an iCalendar text (RFC 5545) written by a calendar program or by Ilvane's export, planned
// entry by entry before anything is written. Nothing here writes.
//
// An event or a task becomes one alert, at its earliest alarm (an alarm relative to its start or end, or
// at a fixed moment) or, without an alarm, at its start (a task: at its due time, else its start):
// - once: the date "dd/mm/yy" and the time "hh:mm" in the computer's local time;
// - repeated every week on one weekday: that weekday's word; every day: "jours"; with the time;
// - an all-day event without an alarm: the date and "Start" (shown at the program's start that day);
//   repeated every week: the weekday's word and "00:00"; every day: "Tous" and "Start".
// The summary is the message (the alarm's description when there is no summary). The texts then go
// through the editor's save, as a script's do: a daily "00:00" is stored as "Tous" and "Start".
//
// An entry that carries X-ILVANE-RECORD (written by the export) is restored from it byte for byte, but
// only when the record is one the editor could have written (EditorRecord) and the entry's own date,
// time, repetition and summary tell the same alert: its summary is the one the export writes for the
// record, and its dates give the record's date and time fields (a record no calendar can hold, such as
// "Tous", comes with no date at all). A record that a stranger slipped behind another summary, or whose
// schedule the entry's dates contradict, is left out with the reason.
//
// Each entry that cannot become an alert is left out with its reason in French: another kind of
// repetition, an end or exclusions to a repetition, a time zone whose times do not stay at one local
// time, a time with seconds, a year outside 2000 to 2099, a text longer than 300 characters or with
// characters outside Windows-1252 or control characters, a summary that would read as a launch
// ("Lancer:", "Jouer:"), no date, an unreadable date or repetition line, a cancelled event, a completed
// task. Lines that the import does not read never stand in the way, whatever they hold.
//
// One calendar resource of a CalDAV server (one event or task with its time zones) is planned the same
// way: its one entry tells its UID, the record it carries, the record its fields give and whether they
// agree.
namespace CalendarImport {

// One event or task of a calendar, and what it becomes.
struct Entry {
    enum class Kind { Event, Task };
    Kind kind = Kind::Event;
    int number = 0;  // its place among the calendar's events and tasks, from 1
    QString uid;     // empty when it has none
    QString summary; // as the calendar gives it

    // The alert the entry's own fields give (dates, alarms, repetition, summary), or why there is none.
    Refusable<AlertRecord> standard = Refusal{};

    // Ilvane's exact record (X-ILVANE-RECORD), when the entry carries one: the record when the editor could
    // have written it, else why it is none (damaged, not the editor's).
    std::optional<Refusable<AlertRecord>> carried;
    // With a carried record: whether the entry's own fields tell the same alert, refused with how they tell
    // another.
    Done agreement;

    // What a calendar file's import makes of the entry: the alert, or why the entry is left out.
    Refusable<AlertRecord> record = Refusal{};

    // "Événement n° 3 « Réunion »": the entry named in French, its summary on one line, shortened, every
    // control character escaped.
    QString label() const;
};

// A record that starts something when it comes: a program, a media file or a system action.
struct Launch {
    int entry = 0; // the entry's number
    QString what;  // "Lancement de /usr/bin/firefox", "Arrêt de l'ordinateur", ... (full path)
    QString when;  // "16/12/26 | 07:00"

    // "16/12/26 | 07:00 : Lancement de /usr/bin/firefox"
    QString line() const { return when + QStringLiteral(" : ") + what; }
};

struct Plan {
    QList<Entry> entries; // every event and task, in the calendar's order

    // The alerts to add, in the calendar's order.
    QList<AlertRecord> records() const;
    // "label : reason" for each entry left out, in order.
    QStringList leftOut() const;
    // The records that start something, in order.
    QList<Launch> launches() const;
};

// The plan of the text's import, or why the text as a whole cannot be read (in French).
Refusable<Plan> plan(const QByteArray& calendar);

} // namespace CalendarImport
