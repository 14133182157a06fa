#include "sync/calendarentries.h"

#include "calendar/calendarexport.h"
#include "calendar/calendarimport.h"
#include "calendar/entrypatch.h"
#include "calendar/icalcomponentptr.h"
#include "store/messagecontent.h"

#include <libical/ical.h>

namespace CalendarEntries {

namespace {

// What the sync reads of an entry's text beside the alert the import makes of it.
struct Facts {
    std::optional<qint64> order; // its key
    QString stamp;               // CREATED, else DTSTAMP, in UTC
    bool ourProduct = false;     // the calendar says this program made it (PRODID)
    bool withdrawn = false;      // a cancelled event, a finished task
};

QString utcText(icaltimetype time) {
    if (icaltime_is_null_time(time))
        return {};
    const icaltimetype utc = icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone());
    return QString::asprintf("%04d%02d%02dT%02d%02d%02dZ", utc.year, utc.month, utc.day, utc.hour, utc.minute,
                             utc.second);
}

Facts factsOf(const QByteArray& text) {
    Facts facts;
    IcalComponentPtr root(icalparser_parse_string(text.constData()));
    if (!root)
        return facts;
    if (icalproperty* product = icalcomponent_get_first_property(root.get(), ICAL_PRODID_PROPERTY))
        facts.ourProduct = QByteArray(icalproperty_get_prodid(product)).startsWith("-//Dorvak//Ilvane ");
    icalcomponent* entry = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
    if (!entry)
        entry = icalcomponent_get_first_component(root.get(), ICAL_VTODO_COMPONENT);
    if (!entry)
        return facts;
    for (icalproperty* property = icalcomponent_get_first_property(entry, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(entry, ICAL_X_PROPERTY)) {
        if (qstricmp(icalproperty_get_x_name(property), OrderProperty) != 0)
            continue;
        bool number = false;
        const qint64 order = QByteArray(icalproperty_get_x(property)).trimmed().toLongLong(&number);
        if (number)
            facts.order = order;
    }
    if (icalproperty* created = icalcomponent_get_first_property(entry, ICAL_CREATED_PROPERTY))
        facts.stamp = utcText(icalproperty_get_created(created));
    if (facts.stamp.isEmpty())
        facts.stamp = utcText(icalcomponent_get_dtstamp(entry));
    const icalproperty_status status = icalcomponent_get_status(entry);
    facts.withdrawn = status == ICAL_STATUS_CANCELLED || status == ICAL_STATUS_COMPLETED ||
                      icalcomponent_get_first_property(entry, ICAL_COMPLETED_PROPERTY) != nullptr;
    return facts;
}

// The export's text with the key added to its one entry, before the entry's end.
QByteArray withOrder(QByteArray text, qint64 order) {
    const QByteArray line = QByteArray(OrderProperty) + ':' + QByteArray::number(order) + "\r\n";
    for (const char* end : {"END:VEVENT\r\n", "END:VTODO\r\n"}) {
        const qsizetype at = text.lastIndexOf(end);
        if (at >= 0)
            return text.insert(at, line);
    }
    return text;
}

} // namespace

std::optional<QByteArray> textOf(const AlertRecord& record, const QString& uid, qint64 order,
                                 const QDateTime& now) {
    const Refusable<QByteArray> resource = CalendarExport::resource(record, uid.toUtf8(), now);
    if (resource.refused())
        return std::nullopt;
    return withOrder(*resource, order);
}

std::optional<QByteArray> textToSend(const PlannedAlert& alert, const QDateTime& now) {
    const qint64 order = alert.afterwards.order.value_or(0);
    if (!alert.theirText.isEmpty()) {
        // The record the other program's text stands for, as the import reads it: what changed here is
        // what differs from it.
        const RemoteVersion theirs = versionOf(DavBody{alert.afterwards.href, {}, alert.theirText});
        if (theirs.alert) {
            const Refusable<QByteArray> patched =
                EntryPatch::apply(alert.theirText, *theirs.alert, alert.record, alert.afterwards.order, now);
            if (patched)
                return *patched;
        }
    }
    return textOf(alert.record, alert.afterwards.uid, order, now);
}

RemoteVersion versionOf(const DavBody& body) {
    RemoteVersion version;
    version.href = body.href;
    version.etag = body.etag;
    version.text = body.calendar;
    const Refusable<CalendarImport::Entry> read = CalendarImport::resourceEntry(body.calendar);
    if (read.refused()) {
        version.label = QStringLiteral("Une entrée de l'agenda");
        version.alert = Refusal{read.reason()};
        return version;
    }
    const CalendarImport::Entry& entry = *read;
    version.uid = entry.uid;
    const Facts facts = factsOf(body.calendar);
    version.order = facts.order;
    // An entry's date of making places it only when it has no key (RemoteVersion::stamp).
    version.stamp = facts.order ? QString() : facts.stamp;
    // Named only when it stays on the server: the name is for the result's list of those.
    auto leftOut = [&](const Refusal& why) {
        version.label = entry.label();
        version.alert = why;
        return version;
    };
    if (version.uid.isEmpty())
        return leftOut(Refusal{QStringLiteral("l'entrée n'a pas d'identifiant")});
    // A cancelled event, a finished task: whatever alert it stood for goes.
    if (facts.withdrawn) {
        version.withdrawn = true;
        return leftOut(entry.record.refused() ? entry.record.refusal()
                                              : Refusal{QStringLiteral("elle n'est plus prévue")});
    }

    // The record Ilvane wrote stands when the entry's own fields still tell the same alert; else they win.
    std::optional<AlertRecord> record;
    const bool carriedStands = entry.carried && *entry.carried && entry.agreement;
    if (carriedStands)
        record = **entry.carried;
    else if (entry.standard)
        record = *entry.standard;
    if (!record) {
        const QString carriedReason =
            entry.carried && entry.carried->refused() ? entry.carried->reason() : QString();
        return leftOut(Refusal{!entry.standard.reason().isEmpty() ? entry.standard.reason() : carriedReason});
    }
    if (MessageContent::decode(record->MessageField).isLaunch())
        return leftOut(Refusal{QStringLiteral(
            "un lancement de programme ou de fichier, ou une action système, n'est jamais repris d'un agenda "
            "partagé")});
    version.ownText = carriedStands && facts.ourProduct;
    version.alert = *record;
    return version;
}

} // namespace CalendarEntries
