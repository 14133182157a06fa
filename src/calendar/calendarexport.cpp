#include "calendar/calendarexport.h"

#include "calendar/alertschedule.h"
#include "calendar/icalcomponentptr.h"
#include "store/blanks.h"
#include "store/messagecontent.h"

#include <QCryptographicHash>
#include <QHash>

#include <libical/ical.h>

namespace CalendarExport {

namespace {

const char* const WeekdayCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// A text a calendar can show: line breaks as the calendar's own, no other control character.
QByteArray displayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t');
    });
    return shown.toUtf8();
}

struct Wording {
    QString summary;
    QString description; // empty: none
    bool alarm = false;  // a message: the calendar reminds of it too
};

Wording wordingOf(const AlertRecord& record) {
    const MessageContent content = MessageContent::decode(record.MessageField);
    if (content.kind == MessageContent::Kind::Message)
        return {content.text, {}, true};
    if (content.kind == MessageContent::Kind::MediaLaunch)
        return {
            QStringLiteral("Lecture de ") + content.text,
            QStringLiteral("Ilvane ouvre le fichier « %1 » avec le lecteur de médias.").arg(content.text)};
    switch (content.action) {
    case MessageContent::SystemAction::ShutDown:
        return {QStringLiteral("Arrêt de l'ordinateur"), QStringLiteral("Ilvane éteint l'ordinateur.")};
    case MessageContent::SystemAction::Restart:
        return {QStringLiteral("Redémarrage de l'ordinateur"),
                QStringLiteral("Ilvane redémarre l'ordinateur.")};
    case MessageContent::SystemAction::Sleep:
        return {QStringLiteral("Mise en veille de l'ordinateur"),
                QStringLiteral("Ilvane met l'ordinateur en veille.")};
    case MessageContent::SystemAction::Disconnect:
        return {QStringLiteral("Fermeture de la session"), QStringLiteral("Ilvane ferme la session.")};
    case MessageContent::SystemAction::None:
        break;
    }
    return {QStringLiteral("Lancement de ") + content.text,
            QStringLiteral("Ilvane lance le programme « %1 ».").arg(content.text)};
}

icaltimetype floatingDate(const QDate& date) {
    icaltimetype time = icaltime_null_date();
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    return time;
}

icaltimetype floatingDateTime(const QDate& date, const QTime& clockTime) {
    icaltimetype time = icaltime_null_time();
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    time.hour = clockTime.hour();
    time.minute = clockTime.minute();
    return time;
}

icalproperty* repetition(const char* rule) {
    return icalproperty_new_rrule(icalrecurrencetype_from_string(rule));
}

icalcomponent* displayAlarm(const QByteArray& message) {
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icaltriggertype trigger;
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    icalcomponent_add_property(alarm, icalproperty_new_description(message.constData()));
    return alarm;
}

icalcomponent* componentOf(const AlertRecord& record, const QDateTime& now, const QByteArray& uid) {
    const AlertSchedule schedule = AlertSchedule::of(record);
    const Wording wording = wordingOf(record);
    const bool event = schedule.shape != AlertSchedule::Shape::Other;
    icalcomponent* component = event ? icalcomponent_new_vevent() : icalcomponent_new_vtodo();

    icalcomponent_add_property(component, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(component, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(
                                              now.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone())));
    bool timed = true;
    switch (schedule.shape) {
    case AlertSchedule::Shape::DateAndTime:
        icalcomponent_add_property(component,
                                   icalproperty_new_dtstart(floatingDateTime(schedule.date, schedule.time)));
        break;
    case AlertSchedule::Shape::DateAtStart:
        icalcomponent_add_property(component, icalproperty_new_dtstart(floatingDate(schedule.date)));
        timed = false;
        break;
    case AlertSchedule::Shape::Weekday: {
        const QDate first = now.date().addDays((schedule.dayOfWeek - now.date().dayOfWeek() + 7) % 7);
        icalcomponent_add_property(component,
                                   icalproperty_new_dtstart(floatingDateTime(first, schedule.time)));
        const QByteArray rule = QByteArray("FREQ=WEEKLY;BYDAY=") + WeekdayCodes[schedule.dayOfWeek - 1];
        icalcomponent_add_property(component, repetition(rule.constData()));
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

    const QByteArray summary = displayText(wording.summary);
    icalcomponent_add_property(component, icalproperty_new_summary(summary.constData()));
    QString description = wording.description;
    if (schedule.shape == AlertSchedule::Shape::DateAtStart)
        description = Blanks::trim(description + QStringLiteral(" Au démarrage d'Ilvane, ce jour-là."));
    else if (!event)
        description =
            Blanks::trim(description + QStringLiteral(" Une alerte d'Ilvane sans date de calendrier "
                                                      "(par exemple à chaque démarrage)."));
    if (!description.isEmpty())
        icalcomponent_add_property(component,
                                   icalproperty_new_description(displayText(description).constData()));

    icalproperty* exact = icalproperty_new_x(record.toBytes().toBase64().constData());
    icalproperty_set_x_name(exact, RecordProperty);
    icalcomponent_add_property(component, exact);

    if (timed && wording.alarm)
        icalcomponent_add_component(component, displayAlarm(summary));
    return component;
}

} // namespace

QByteArray write(const QList<AlertRecord>& records, const QDateTime& now) {
    IcalComponentPtr calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(),
                               icalproperty_new_prodid("-//Dorvak//Ilvane " ILVANE_VERSION_TEXT "//FR"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));

    // The same record twice gets two names: a calendar keeps one event per name.
    QHash<QByteArray, int> seen;
    for (const AlertRecord& record : records) {
        const QByteArray digest =
            QCryptographicHash::hash(record.toBytes(), QCryptographicHash::Sha1).toHex().left(20);
        const int number = ++seen[digest];
        const QByteArray uid = "ilvane-" + digest + '-' + QByteArray::number(number) + "@com.dorvak.Ilvane";
        icalcomponent_add_component(calendar.get(), componentOf(record, now, uid));
    }

    char* text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray result(text);
    icalmemory_free_buffer(text);
    return result;
}

} // namespace CalendarExport
