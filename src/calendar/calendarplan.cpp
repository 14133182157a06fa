/*
 * Turns a plan's entries into what the user is shown: the records to add, one line per entry left
 * out, and the launches among the records. Each of the three walks the entries in the calendar's
 * order and looks only at each entry's final record, never at its standard or carried one.
 */
#include "calendar/calendarimport.h"

#include "calendar/recordwording.h"
#include "platform/terminaltext.h"
#include "store/blanks.h"
#include "store/messagecontent.h"

// What an import's plan tells, apart from the reading of the calendar: the program that shows a plan to the
// user does not read calendars itself.
namespace CalendarImport {

// The summary is first put on one line and trimmed, then escaped, and only then cut: a
// 60-character title shows as its first 39 characters and "…", 40 in all.
QString Entry::label() const {
    const QString shown = TerminalText::shown(Blanks::trim(summary.simplified()));
    const QString cut = shown.size() > 40 ? shown.left(39) + QStringLiteral("…") : shown;
    const QString named =
        cut.isEmpty() ? QStringLiteral("une entrée sans titre") : QStringLiteral("« %1 »").arg(cut);
    return when.isEmpty() ? named : named + QLatin1Char(' ') + when;
}

QList<AlertRecord> Plan::records() const {
    QList<AlertRecord> records;
    for (const Entry& entry : entries)
        if (entry.record)
            records << *entry.record;
    return records;
}

QStringList Plan::leftOut() const {
    QStringList lines;
    for (const Entry& entry : entries)
        if (entry.record.refused())
            lines << entry.label() + QStringLiteral(" : ") + entry.record.reason();
    return lines;
}

QList<Launch> Plan::launches() const {
    QList<Launch> launches;
    for (const Entry& entry : entries) {
        // Only entries whose record holds an alert whose decoded message is a launch count. The
        // "when" joins the date and time fields, with their end padding trimmed, as in "16/12/26 |
        // 07:00".
        if (!entry.record || !MessageContent::decode(entry.record->MessageField).isLaunch())
            continue;
        launches << Launch{entry.number, RecordWording::of(*entry.record).summary,
                           Blanks::trimEnd(entry.record->DateField) + QStringLiteral(" | ") +
                               Blanks::trimEnd(entry.record->TimeField)};
    }
    return launches;
}

} // namespace CalendarImport
