/*
 * Turns alert records into iCalendar text with libical. write() checks each record with
 * EditorRecord and lists refused ones by position. It gives each accepted record a UID from a
 * digest of its bytes and adds componentOf's result to one VCALENDAR. resource() does the same for
 * a single record under a UID the caller supplies. componentOf maps the record's AlertSchedule
 * shape to a start, a repetition rule, a description and an alarm, and attaches the record's raw
 * bytes.
 */
#include "calendar/calendarexport.h"

#include "calendar/alertschedule.h"
#include "calendar/editorrecord.h"
#include "calendar/icalcomponentptr.h"
#include "calendar/recordwording.h"
#include "platform/terminaltext.h"
#include "store/alertrow.h"
#include "store/blanks.h"

#include <QCryptographicHash>
#include <QHash>

#include <libical/ical.h>

namespace CalendarExport {

namespace {

// Indexed by dayOfWeek - 1, so 1 gives "MO" and 7 gives "SU". Callers pass only the 1 to 7 range
// of a Weekday schedule.
const char* const WeekdayCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

QByteArray displayText(const QString& text) {
    return RecordWording::displayed(text).toUtf8();
}

// icaltime_null_date marks the value as a date only, so DTSTART is written as a whole day. The
// zone is left empty, so the value floats.
icaltimetype floatingDate(const QDate& date) {
    icaltimetype time = icaltime_null_date();
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    return time;
}

// No zone and zero seconds: a floating clock time.
icaltimetype floatingDateTime(const QDate& date, const QTime& clockTime) {
    icaltimetype time = icaltime_null_time();
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    time.hour = clockTime.hour();
    time.minute = clockTime.minute();
    return time;
}

icalproperty* repetition(const QByteArray& rule) {
    return icalproperty_new_rrule(icalrecurrencetype_from_string(rule.constData()));
}

icalproperty* weekly(int dayOfWeek) {
    return repetition(QByteArray("FREQ=WEEKLY;BYDAY=") + WeekdayCodes[dayOfWeek - 1]);
}

icalcomponent* displayAlarm(const QByteArray& message) {
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    // A null time with a zero duration is an offset of zero from the start, so the alarm goes off
    // when the event begins.
    icaltriggertype trigger;
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    icalcomponent_add_property(alarm, icalproperty_new_description(message.constData()));
    return alarm;
}

icalcomponent* componentOf(const AlertRecord& record, const QDateTime& now, const QByteArray& uid) {
    const AlertSchedule schedule = AlertSchedule::of(record);
    const RecordWording wording = RecordWording::of(record);
    // Only Other becomes a VTODO, and it gets no DTSTART.
    const bool event = schedule.shape != AlertSchedule::Shape::Other;
    icalcomponent* component = event ? icalcomponent_new_vevent() : icalcomponent_new_vtodo();

    icalcomponent_add_property(component, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(component, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(
                                              now.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone())));
    bool timed = true;
    bool atStart = false; // at the program's start on the day: an all-day event
    switch (schedule.shape) {
    case AlertSchedule::Shape::DateAndTime:
        icalcomponent_add_property(component,
                                   icalproperty_new_dtstart(floatingDateTime(schedule.date, schedule.time)));
        break;
    case AlertSchedule::Shape::DateAtStart:
        icalcomponent_add_property(component, icalproperty_new_dtstart(floatingDate(schedule.date)));
        timed = false;
        atStart = true;
        break;
    case AlertSchedule::Shape::Weekday: {
        // Days until the next matching weekday. For example, on a Wednesday (3) for Monday (1): (1
        // - 3 + 7) % 7 = 5, the coming Monday. On the same weekday it is 0, so today counts even
        // if the time has passed.
        const QDate first = now.date().addDays((schedule.dayOfWeek - now.date().dayOfWeek() + 7) % 7);
        // Midnight on a weekday stands for the program's start that day, so it becomes an all-day
        // event with no alarm.
        atStart = schedule.time == QTime(0, 0);
        timed = !atStart;
        icalcomponent_add_property(
            component,
            icalproperty_new_dtstart(atStart ? floatingDate(first) : floatingDateTime(first, schedule.time)));
        icalcomponent_add_property(component, weekly(schedule.dayOfWeek));
        break;
    }
    case AlertSchedule::Shape::EveryDay:
        icalcomponent_add_property(component,
                                   icalproperty_new_dtstart(floatingDateTime(now.date(), schedule.time)));
        icalcomponent_add_property(component, repetition("FREQ=DAILY"));
        break;
    case AlertSchedule::Shape::Other:
        timed = false;
        break;
    }

    // Converted once, because the alarm below carries the same text.
    const QByteArray summary = displayText(wording.summary);
    icalcomponent_add_property(component, icalproperty_new_summary(summary.constData()));
    QString description = wording.description;
    // Trimming removes the leading space when the wording's description is empty.
    if (atStart)
        description = Blanks::trim(description + QStringLiteral(" Au démarrage d'Ilvane, ce jour-là."));
    else if (!event)
        description =
            Blanks::trim(description + QStringLiteral(" Une alerte d'Ilvane sans date de calendrier "
                                                      "(par exemple à chaque démarrage)."));
    if (!description.isEmpty())
        icalcomponent_add_property(component,
                                   icalproperty_new_description(displayText(description).constData()));

    // The record's exact bytes, base64-encoded, let the import rebuild it unchanged.
    icalproperty* exact = icalproperty_new_x(record.toBytes().toBase64().constData());
    icalproperty_set_x_name(exact, RecordProperty);
    icalcomponent_add_property(component, exact);

    // Untimed entries (all-day or task) never get an alarm, and timed ones get one only when the
    // wording asks for it.
    if (timed && wording.alarm)
        icalcomponent_add_component(component, displayAlarm(summary));
    return component;
}

IcalComponentPtr newCalendar() {
    IcalComponentPtr calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(),
                               icalproperty_new_prodid("-//Dorvak//Ilvane " ILVANE_VERSION_TEXT "//FR"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    return calendar;
}

QByteArray textOf(icalcomponent* calendar) {
    // The _r variant returns a buffer the caller must free, so it is copied into the QByteArray
    // before being freed.
    char* text = icalcomponent_as_ical_string_r(calendar);
    const QByteArray result(text);
    icalmemory_free_buffer(text);
    return result;
}

// "Ilvane n° 3 « 31/02/04 | 25:00 | Jamais »": a record named in the profile's order, its texts shortened
// and their control characters escaped.
QString labelOf(int number, const AlertRecord& record) {
    QString texts =
        TerminalText::shown(AlertRow{record.DateField, record.TimeField, record.MessageField}.tooltip());
    // For example, 75 characters become 59 plus the ellipsis, which is 60.
    if (texts.size() > 60)
        texts = texts.left(59) + QStringLiteral("…");
    return QStringLiteral("Ilvane n° %1 « %2 »").arg(number).arg(texts);
}

} // namespace

Calendar write(const QList<AlertRecord>& records, const QDateTime& now) {
    Calendar result;
    IcalComponentPtr calendar = newCalendar();
    // The same record twice gets two names: a calendar keeps one event per name.
    QHash<QByteArray, int> seen;
    int number = 0;
    for (const AlertRecord& record : records) {
        // Refused records still advance the count, so each label gives the record's position in
        // the profile.
        ++number;
        if (const Done editors = EditorRecord::check(record); editors.refused()) {
            result.leftOut << labelOf(number, record) + QStringLiteral(" : ") + editors.reason();
            continue;
        }
        // The first 20 hex characters of the SHA-1 digest of the record's bytes. Identical records
        // share a digest, and the counter then gives "-1", "-2", and so on.
        const QByteArray digest =
            QCryptographicHash::hash(record.toBytes(), QCryptographicHash::Sha1).toHex().left(20);
        const QByteArray uid =
            "ilvane-" + digest + '-' + QByteArray::number(++seen[digest]) + "@com.dorvak.Ilvane";
        icalcomponent_add_component(calendar.get(), componentOf(record, now, uid));
        ++result.written;
    }
    result.text = textOf(calendar.get());
    return result;
}

// No duplicate numbering here: the caller's uid is used as it stands.
Refusable<QByteArray> resource(const AlertRecord& record, const QByteArray& uid, const QDateTime& now) {
    if (const Done editors = EditorRecord::check(record); editors.refused())
        return editors.refusal();
    IcalComponentPtr calendar = newCalendar();
    icalcomponent_add_component(calendar.get(), componentOf(record, now, uid));
    return textOf(calendar.get());
}

} // namespace CalendarExport
