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

#include <QHash>

#include <libical/ical.h>

#include <algorithm>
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

// An event or a task with the occurrences of it that were changed apart: a calendar keeps each of them as
// an entry of the same UID with a RECURRENCE-ID, in the same file or resource. `main` is the repeated
// entry, else (a resource holding only changed occurrences, as an invitation to one of them is) the first
// of them.
struct Series {
    icalcomponent* main = nullptr;
    int changed = 0;
};

bool changedOccurrence(icalcomponent* component) {
    return icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

// The events and tasks of the calendars, each changed occurrence joined to the series of its UID, in the
// order of their first component. Entries that repeat a UID without being changed occurrences stay entries
// of their own, as the calendar wrote them.
std::vector<Series> seriesIn(const std::vector<icalcomponent*>& calendars) {
    std::vector<Series> series;
    QHash<QString, size_t> ofUid;
    for (icalcomponent* calendar : calendars) {
        for (icalcomponent* component = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT);
             component; component = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(component);
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT)
                continue;
            const QString uid = utf8(icalcomponent_get_uid(component));
            const bool changed = changedOccurrence(component);
            const auto known = uid.isEmpty() ? ofUid.constEnd() : ofUid.constFind(uid);
            if (known == ofUid.constEnd()) {
                if (!uid.isEmpty())
                    ofUid.insert(uid, series.size());
                series.push_back({component, changed ? 1 : 0});
            } else if (changed) {
                ++series[*known].changed;
            } else if (changedOccurrence(series[*known].main)) {
                series[*known].main = component; // the repeated entry, after its changed occurrences
            } else {
                series.push_back({component, 0});
            }
        }
    }
    return series;
}

// Whether the entry is meant to come as an alert at all, whatever its dates: refused when it is
// cancelled, a finished task, or a repetition with occurrences changed apart, which one alert cannot
// hold and which the repetition alone would silently lose.
Done meantToCome(const Series& series) {
    icalcomponent* component = series.main;
    const icalproperty_status status = icalcomponent_get_status(component);
    if (status == ICAL_STATUS_CANCELLED)
        return Refusal{icalcomponent_isa(component) == ICAL_VTODO_COMPONENT
                           ? QStringLiteral("tâche annulée")
                           : QStringLiteral("événement annulé")};
    if (status == ICAL_STATUS_COMPLETED ||
        icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY))
        return Refusal{QStringLiteral("tâche terminée")};
    if (series.changed == 1)
        return Refusal{QStringLiteral("une occurrence modifiée à part")};
    if (series.changed > 1)
        return Refusal{QStringLiteral("%1 occurrences modifiées à part").arg(series.changed)};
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
            carried.emplace(Refusal{QStringLiteral("elle porte plusieurs enregistrements d'Ilvane")});
            return carried;
        }
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray(icalproperty_get_x(property)).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != AlertRecord::Size) {
            carried.emplace(Refusal{QStringLiteral("l'enregistrement d'Ilvane qu'elle porte est abîmé")});
            continue;
        }
        const AlertRecord record =
            AlertRecord::fromBytes(decoded.decoded.constData(), decoded.decoded.size());
        if (const Done editors = EditorRecord::check(record); editors.refused())
            carried.emplace(Refusal{QStringLiteral("l'enregistrement d'Ilvane qu'elle porte est refusé : %1")
                                        .arg(editors.reason())});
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

Entry entryOf(const Series& series, int number) {
    icalcomponent* component = series.main;
    Entry entry;
    entry.kind =
        icalcomponent_isa(component) == ICAL_VTODO_COMPONENT ? Entry::Kind::Task : Entry::Kind::Event;
    entry.number = number;
    entry.uid = utf8(icalcomponent_get_uid(component));
    entry.summary = utf8(icalcomponent_get_summary(component));
    entry.when = EntryFields::whenOf(component);

    // An entry that is not meant to come tells no alert, whatever its dates say.
    const Done coming = meantToCome(series);
    const Done readable = coming.refused() ? coming : EntryFields::readableFields(component);
    const Refusable<EntryFields::Schedule> schedule =
        readable.refused() ? readable.refusal() : EntryFields::scheduleOf(component);
    const Refusable<QString> message = EntryFields::messageOf(component);
    if (coming.refused())
        entry.standard = coming.refusal();
    else if (!message)
        entry.standard = message.refusal();
    else if (!schedule)
        entry.standard = schedule.refusal();
    else
        entry.standard = EditorRecord::saved(schedule->date, schedule->time, *message);

    entry.carried = carriedRecord(component);
    if (entry.carried && *entry.carried)
        entry.agreement = coming.refused() ? coming : agreementOf(component, **entry.carried, schedule);

    if (coming.refused())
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

// The entries of a calendar text, by the rules above: the import's and a resource's.
Refusable<QList<Entry>> entriesOf(const QByteArray& text) {
    if (const Done parsable = CalendarPrescan::check(text); parsable.refused())
        return parsable.refusal();
    IcalComponentPtr root(icalparser_parse_string(text.constData()));
    const std::vector<icalcomponent*> calendars =
        root ? calendarsIn(root.get()) : std::vector<icalcomponent*>{};
    if (calendars.empty())
        return Refusal{QStringLiteral("le fichier ne contient aucun calendrier iCalendar")};
    QList<Entry> entries;
    for (const Series& each : seriesIn(calendars))
        entries << entryOf(each, int(entries.size()) + 1);
    return entries;
}

// "« Un » du 10/01/27 à 14:30, « Deux » … et « Trois » …", the first few of them.
QString listed(const QList<Entry>& entries) {
    constexpr int MostNamed = 3;
    QStringList labels;
    for (const Entry& entry : entries.first(std::min<qsizetype>(entries.size(), MostNamed)))
        labels << entry.label();
    if (entries.size() > MostNamed)
        return labels.join(QStringLiteral(", ")) + QStringLiteral("…");
    const QString last = labels.takeLast();
    return labels.join(QStringLiteral(", ")) + QStringLiteral(" et ") + last;
}

} // namespace

Refusable<Plan> plan(const QByteArray& calendar) {
    Refusable<QList<Entry>> entries = entriesOf(calendar);
    if (entries.refused())
        return entries.refusal();
    return Plan{std::move(*entries)};
}

Refusable<Entry> resourceEntry(const QByteArray& resource) {
    Refusable<QList<Entry>> entries = entriesOf(resource);
    if (entries.refused())
        return entries.refusal();
    if (entries->isEmpty())
        return Refusal{QStringLiteral("aucun événement ni aucune tâche")};
    if (entries->size() > 1)
        return Refusal{
            QStringLiteral("plusieurs rendez-vous ou tâches sans lien réunis en une seule entrée : %1")
                .arg(listed(*entries))};
    return std::move(entries->first());
}

} // namespace CalendarImport
