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
// Times in a time zone that the system knows (an IANA name such as "Europe/Paris", or a Windows name as
// Outlook and Exchange write it, "Romance Standard Time") are read through the system's zone database,
// whatever the calendar's VTIMEZONE says of it; any other zone through the calendar's own description.
//
// Each entry that cannot become an alert is left out with its reason in French, in a person's words (the
// file's own syntax never shows; a text quoted from it has its control characters escaped): another kind of
// repetition, an end or exclusions to a repetition, a time zone whose times do not stay at one local
// time, a time with seconds, a year outside 2000 to 2099, a text longer than 300 characters or with
// characters outside Windows-1252 or control characters, a summary that would read as a launch
// ("Lancer:", "Jouer:"), no date, an unreadable date or repetition, a cancelled event, a completed or
// cancelled task, a repeated event with occurrences changed apart (the calendar's entries of the same UID
// with a RECURRENCE-ID: the series is one entry, left out whole). Lines that the import does not read
// never stand in the way, whatever they hold.
//
// One calendar resource of a CalDAV server (one event or task, or one series with its changed
// occurrences, with its time zones) is planned by the same rules: resourceEntry().
namespace CalendarImport {

// One event or task of a calendar (with the occurrences of it changed apart, if any), and what it becomes.
struct Entry {
    enum class Kind { Event, Task };
    Kind kind = Kind::Event;
    int number = 0;  // its place among the calendar's entries, from 1
    QString uid;     // empty when it has none
    QString summary; // as the calendar gives it
    QString when; // "du 14/01/27 à 14:00", "(tous les lundis)", …: EntryFields::whenOf; empty without one

    // The alert the entry's own fields give (dates, alarms, repetition, summary), or why there is none;
    // refused too, with the reason, when the entry is not meant to come (cancelled, finished, occurrences
    // changed apart).
    Refusable<AlertRecord> standard = Refusal{};

    // Ilvane's exact record (X-ILVANE-RECORD), when the entry carries one: the record when the editor could
    // have written it, else why it is none (damaged, not the editor's).
    std::optional<Refusable<AlertRecord>> carried;
    // With a carried record: whether the entry's own fields tell the same alert, refused with how they tell
    // another (or none: an entry not meant to come).
    Done agreement;

    // What a calendar file's import makes of the entry: the alert, or why the entry is left out.
    Refusable<AlertRecord> record = Refusal{};

    // The entry named for a person: "« Réunion » du 14/01/27 à 14:00", "« Anniversaire » (tous les
    // lundis)", "« Courses »" without a date, "une entrée sans titre du …" without a summary; the summary
    // on one line, shortened, every control character escaped.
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
    // "label : reason" for each entry left out, in order: "« Loyer » (à partir du 01/01/27) : une
    // répétition mensuelle".
    QStringList leftOut() const;
    // The records that start something, in order.
    QList<Launch> launches() const;
};

// The plan of the text's import, or why the text as a whole cannot be read (in French).
Refusable<Plan> plan(const QByteArray& calendar);

// The one entry of a CalDAV server's calendar resource (one event or task, or one series with its changed
// occurrences), planned as plan() plans a file's: or why the text holds none to name, in French: it
// cannot be read, holds no event or task, or holds several that have nothing to do with one another
// (they are named). An entry that the import would leave out whatever its dates (cancelled, finished,
// occurrences changed apart) comes with `standard`, `agreement` and `record` refused with that reason.
Refusable<Entry> resourceEntry(const QByteArray& resource);

} // namespace CalendarImport
