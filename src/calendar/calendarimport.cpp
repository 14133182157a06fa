#include "calendar/calendarimport.h"

#include "calendar/alertschedule.h"
#include "calendar/calendarexport.h"
#include "calendar/calendarprescan.h"
#include "calendar/editorrecord.h"
#include "calendar/entryfields.h"
#include "calendar/icalcomponentptr.h"
#include "calendar/recordwording.h"
#include "platform/terminaltext.h"
#include "store/blanks.h"
#include "store/messagecontent.h"

#include <libical/ical.h>

#include <vector>

namespace CalendarImport {

namespace {

QString utf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// A text from the file quoted in a reason: on one line, control characters escaped, shortened.
QString quoted(const QString& text) {
    const QString shown = TerminalText::shown(text);
    return shown.size() > 60 ? shown.left(59) + QStringLiteral("…") : shown;
}

// Whether the entry is meant to come at all: refused when it is cancelled, or a completed task.
Done meantToCome(icalcomponent* component) {
    const icalproperty_status status = icalcomponent_get_status(component);
    if (status == ICAL_STATUS_CANCELLED)
        return Refusal{icalcomponent_isa(component) == ICAL_VTODO_COMPONENT
                           ? QStringLiteral("tâche annulée")
                           : QStringLiteral("événement annulé")};
    if (status == ICAL_STATUS_COMPLETED ||
        icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY))
        return Refusal{QStringLiteral("tâche terminée")};
    return {};
}

// What the entry's X-ILVANE-RECORD holds: nothing when it has none, else the record or why it is none.
std::optional<Refusable<AlertRecord>> carriedRecord(icalcomponent* component) {
    std::optional<Refusable<AlertRecord>> carried;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        if (qstricmp(icalproperty_get_x_name(property), CalendarExport::RecordProperty) != 0)
            continue;
        if (carried) {
            carried.emplace(Refusal{QStringLiteral("plusieurs enregistrements d'Ilvane (%1)")
                                        .arg(QLatin1String(CalendarExport::RecordProperty))});
            return carried;
        }
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray(icalproperty_get_x(property)).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != AlertRecord::Size) {
            carried.emplace(Refusal{QStringLiteral("enregistrement d'Ilvane (%1) abîmé")
                                        .arg(QLatin1String(CalendarExport::RecordProperty))});
            continue;
        }
        const AlertRecord record =
            AlertRecord::fromBytes(decoded.decoded.constData(), decoded.decoded.size());
        if (const Done editors = EditorRecord::check(record); editors.refused())
            carried.emplace(
                Refusal{QStringLiteral("enregistrement d'Ilvane refusé : %1").arg(editors.reason())});
        else
            carried.emplace(record);
    }
    return carried;
}

// Whether the entry's own fields tell the alert of the record it carries: refused with how they tell
// another.
Done agreementOf(icalcomponent* component, const AlertRecord& carried,
                 const Refusable<EntryFields::Schedule>& schedule) {
    const QString expected =
        RecordWording::compared(RecordWording::displayed(RecordWording::of(carried).summary));
    const QString actual = RecordWording::compared(utf8(icalcomponent_get_summary(component)));
    if (actual != expected)
        return Refusal{QStringLiteral("le résumé « %1 » n'est pas celui de l'ilvane qu'elle porte (« %2 »)")
                           .arg(quoted(actual), quoted(expected))};
    const QString date = Blanks::trimEnd(carried.DateField);
    const QString time = Blanks::trimEnd(carried.TimeField);
    if (AlertSchedule::of(carried).shape == AlertSchedule::Shape::Other) {
        if (EntryFields::holdsDates(component))
            return Refusal{
                QStringLiteral("l'ilvane qu'elle porte (« %1 | %2 ») n'a pas de date de calendrier, "
                               "mais l'entrée a une date, une alarme ou une répétition")
                    .arg(date, time)};
        return {};
    }
    if (!schedule)
        return Refusal{QStringLiteral("ses dates ne donnent pas l'ilvane qu'elle porte (« %1 | %2 ») : %3")
                           .arg(date, time, schedule.reason())};
    if (schedule->date != date || schedule->time != time)
        return Refusal{
            QStringLiteral("ses dates donnent « %1 | %2 », pas « %3 | %4 » comme l'ilvane qu'elle porte")
                .arg(schedule->date, schedule->time, date, time)};
    return {};
}

Entry entryOf(icalcomponent* component, int number) {
    Entry entry;
    entry.kind =
        icalcomponent_isa(component) == ICAL_VTODO_COMPONENT ? Entry::Kind::Task : Entry::Kind::Event;
    entry.number = number;
    entry.uid = utf8(icalcomponent_get_uid(component));
    entry.summary = utf8(icalcomponent_get_summary(component));

    const Done readable = EntryFields::readableFields(component);
    const Refusable<EntryFields::Schedule> schedule =
        readable.refused() ? readable.refusal() : EntryFields::scheduleOf(component);
    const Refusable<QString> message = EntryFields::messageOf(component);
    if (!message)
        entry.standard = message.refusal();
    else if (!schedule)
        entry.standard = schedule.refusal();
    else
        entry.standard = EditorRecord::saved(schedule->date, schedule->time, *message);

    entry.carried = carriedRecord(component);
    if (entry.carried && *entry.carried)
        entry.agreement = agreementOf(component, **entry.carried, schedule);

    if (const Done coming = meantToCome(component); coming.refused())
        entry.record = coming.refusal();
    else if (!entry.carried)
        entry.record = entry.standard;
    else if (*entry.carried && entry.agreement.refused())
        entry.record = entry.agreement.refusal();
    else
        entry.record = *entry.carried;
    return entry;
}

std::vector<icalcomponent*> calendarsIn(icalcomponent* root) {
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT)
        return {root};
    std::vector<icalcomponent*> calendars;
    for (icalcomponent* inner = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); inner;
         inner = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
        calendars.push_back(inner);
    return calendars;
}

} // namespace

QString Entry::label() const {
    const QString shown = TerminalText::shown(Blanks::trim(summary.simplified()));
    const QString cut = shown.size() > 40 ? shown.left(39) + QStringLiteral("…") : shown;
    return QStringLiteral("%1 n° %2%3")
        .arg(kind == Kind::Task ? QStringLiteral("Tâche") : QStringLiteral("Événement"))
        .arg(number)
        .arg(cut.isEmpty() ? QString() : QStringLiteral(" « %1 »").arg(cut));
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
        if (!entry.record || !MessageContent::decode(entry.record->MessageField).isLaunch())
            continue;
        launches << Launch{entry.number, RecordWording::of(*entry.record).summary,
                           Blanks::trimEnd(entry.record->DateField) + QStringLiteral(" | ") +
                               Blanks::trimEnd(entry.record->TimeField)};
    }
    return launches;
}

Refusable<Plan> plan(const QByteArray& calendar) {
    if (const Done parsable = CalendarPrescan::check(calendar); parsable.refused())
        return parsable.refusal();
    IcalComponentPtr root(icalparser_parse_string(calendar.constData()));
    const std::vector<icalcomponent*> calendars =
        root ? calendarsIn(root.get()) : std::vector<icalcomponent*>{};
    if (calendars.empty())
        return Refusal{QStringLiteral("le fichier ne contient aucun calendrier iCalendar (BEGIN:VCALENDAR)")};
    Plan result;
    int number = 0;
    for (icalcomponent* each : calendars) {
        for (icalcomponent* component = icalcomponent_get_first_component(each, ICAL_ANY_COMPONENT);
             component; component = icalcomponent_get_next_component(each, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(component);
            if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT)
                result.entries << entryOf(component, ++number);
        }
    }
    return result;
}

} // namespace CalendarImport
