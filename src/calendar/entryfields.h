#pragma once

#include "platform/refusable.h"

#include <QString>

#include <libical/ical.h>

// What an event's or a task's own calendar fields say of the alert it stands for (the rules are listed
// in calendarimport.h), read from the component that libical's parser built. Nothing here writes to the
// component or goes down its nesting beyond its alarms.
namespace EntryFields {

// The alert's date and time texts as the entry's dates, alarms and repetition give them, before the
// editor's rules: "jours" and "00:00" may come out, which the editor stores as "Tous" and "Start".
struct Schedule {
    QString date;
    QString time;
};
Refusable<Schedule> scheduleOf(icalcomponent* entry);

// When the entry comes, to name it for a person beside its summary: "du 14/01/27 à 14:00", "du 14/01/27"
// (all day), "(tous les lundis à 09:00)", "(tous les jours)", "(à partir du 05/01/27 à 09:00)" (another
// repetition); its start in local time (a task: its due time, else its start). Empty when it has no date
// that can be read.
QString whenOf(icalcomponent* entry);

// The alert's message: the summary, else the first alarm's description; line breaks as the editor
// stores them (carriage return + line feed), blanks at both ends removed.
Refusable<QString> messageOf(icalcomponent* entry);

// Whether the entry has a date, a due time, an alarm or a repetition of any kind.
bool holdsDates(icalcomponent* entry);

// Whether the entry can be read as its file says: refused when a line of a field read above (a date, a
// repetition, an alarm's trigger, a status) is one that the parser could not read and dropped. The
// parser's warnings about other lines (an empty description, an unknown property) do not count.
Done readableFields(icalcomponent* entry);

} // namespace EntryFields
