#include "calendar/calendarimport.h"

#include "calendar/calendarexport.h"
#include "calendar/icalcomponentptr.h"
#include "platform/frenchdates.h"
#include "store/blanks.h"
#include "store/messagecontent.h"
#include "store/windows1252.h"

#include <QDateTime>

#include <libical/ical.h>

#include <optional>
#include <vector>

namespace CalendarImport {

namespace {

// Why a component cannot become an alert.
struct Refusal {
    QString reason;
};

QString utf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// A moment of a component in the computer's local time, or a reason why it has none.
struct Moment {
    QDateTime local;
    bool allDay = false;
    bool floating = true; // no time zone: the same clock time wherever the computer is
    icaltimetype raw{};
};

// The moment of a date or date-time property as libical read it, its time zone resolved through the
// calendar's VTIMEZONE or the system's zone database.
std::optional<Moment> momentOf(icalproperty* property, icaltimetype time) {
    if (!property || icaltime_is_null_time(time))
        return std::nullopt;
    Moment moment;
    moment.raw = time;
    if (icaltime_is_date(time)) {
        moment.allDay = true;
        moment.local = QDateTime(QDate(time.year, time.month, time.day), QTime(0, 0));
        return moment;
    }
    icalparameter* zoneName = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (zoneName && !time.zone)
        throw Refusal{
            QStringLiteral("fuseau horaire « %1 » inconnu").arg(utf8(icalparameter_get_tzid(zoneName)))};
    if (time.zone) {
        moment.floating = false;
        moment.local = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, time.zone));
    } else {
        moment.local =
            QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
    }
    return moment;
}

QDateTime shifted(const QDateTime& from, const icaldurationtype& duration) {
    const int sign = duration.is_neg ? -1 : 1;
    // Days and weeks are calendar days, the rest exact seconds.
    return from.addDays(sign * qint64(duration.weeks * 7 + duration.days))
        .addSecs(sign * qint64(duration.hours * 3600 + duration.minutes * 60 + duration.seconds));
}

// When the component's alarms ring first: a relative trigger from its start or end, or a fixed moment.
struct AlarmTime {
    bool fixed = false;
    icaldurationtype offset{};
    bool fromEnd = false;
    QDateTime moment; // the first occurrence's
};

std::optional<AlarmTime> earliestAlarm(icalcomponent* component, const std::optional<Moment>& start,
                                       const std::optional<Moment>& end) {
    std::optional<AlarmTime> earliest;
    for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT)) {
        icalproperty* triggerProperty = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!triggerProperty)
            continue;
        const icaltriggertype trigger = icalproperty_get_trigger(triggerProperty);
        AlarmTime time;
        if (!icaltime_is_null_time(trigger.time)) {
            time.fixed = true;
            time.moment = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(
                trigger.time, trigger.time.zone ? trigger.time.zone : icaltimezone_get_utc_timezone()));
        } else {
            icalparameter* related =
                icalproperty_get_first_parameter(triggerProperty, ICAL_RELATED_PARAMETER);
            time.fromEnd = related && icalparameter_get_related(related) == ICAL_RELATED_END;
            time.offset = trigger.duration;
            const std::optional<Moment>& base = time.fromEnd ? end : start;
            if (!base)
                throw Refusal{time.fromEnd ? QStringLiteral("alarme liée à une fin qui n'est pas donnée")
                                           : QStringLiteral("alarme liée à un début qui n'est pas donné")};
            time.moment = shifted(base->local, time.offset);
        }
        if (!earliest || time.moment < earliest->moment)
            earliest = time;
    }
    return earliest;
}

// The repetition an alert can hold: none, every week on one day, every day.
struct Repetition {
    enum class Kind { None, Weekly, Daily } kind = Kind::None;
    int icalWeekday = 0; // Weekly with a BYDAY: 1 (Sunday) to 7 (Saturday); 0: the start's weekday
};

bool noneOf(const short* values) {
    return values[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

QString ruleText(icalrecurrencetype rule) {
    char* text = icalrecurrencetype_as_string_r(&rule);
    const QString result = utf8(text);
    icalmemory_free_buffer(text);
    return result;
}

Repetition repetitionOf(icalcomponent* component) {
    if (icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY))
        throw Refusal{QStringLiteral("occurrence modifiée d'un événement répété, impossible à représenter")};
    if (icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY))
        throw Refusal{QStringLiteral("dates ajoutées à la répétition (RDATE), impossibles à représenter")};
    if (icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY))
        throw Refusal{QStringLiteral("dates exclues de la répétition (EXDATE), impossibles à représenter")};
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    if (!property)
        return {};
    if (icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY))
        throw Refusal{QStringLiteral("plusieurs règles de répétition, impossibles à représenter")};
    const icalrecurrencetype rule = icalproperty_get_rrule(property);
    const bool plain = rule.interval == 1 && rule.count == 0 && icaltime_is_null_time(rule.until) &&
                       noneOf(rule.by_second) && noneOf(rule.by_minute) && noneOf(rule.by_hour) &&
                       noneOf(rule.by_month_day) && noneOf(rule.by_year_day) && noneOf(rule.by_week_no) &&
                       noneOf(rule.by_month) && noneOf(rule.by_set_pos);
    int days = 0;
    bool positioned = false;
    while (days < ICAL_BY_DAY_SIZE && rule.by_day[days] != ICAL_RECURRENCE_ARRAY_MAX) {
        positioned = positioned || icalrecurrencetype_day_position(rule.by_day[days]) != 0;
        ++days;
    }
    if (plain && !positioned) {
        if (rule.freq == ICAL_DAILY_RECURRENCE && days == 0)
            return {Repetition::Kind::Daily};
        if (rule.freq == ICAL_WEEKLY_RECURRENCE && days == 7)
            return {Repetition::Kind::Daily};
        if (rule.freq == ICAL_WEEKLY_RECURRENCE && days <= 1)
            return {Repetition::Kind::Weekly,
                    days == 0 ? 0 : int(icalrecurrencetype_day_day_of_week(rule.by_day[0]))};
    }
    throw Refusal{
        QStringLiteral("répétition « %1 » impossible à représenter (seules « chaque semaine, un jour » "
                       "et « chaque jour », sans fin, le sont)")
            .arg(ruleText(rule))};
}

// The weekday word of a date: "lundis" ... "dimanches".
QString weekdayWordOf(const QDate& date) {
    return FrenchDates::weekdayWords().at(date.dayOfWeek() - 1);
}

QString hoursMinutes(const QDateTime& moment) {
    if (moment.time().second() != 0)
        throw Refusal{QStringLiteral("heure %1 avec des secondes, qu'une ilvane ne peut pas tenir")
                          .arg(moment.time().toString(QStringLiteral("HH:mm:ss")))};
    return FrenchDates::timeHoursMinutes(moment.time());
}

QString dateText(const QDate& date) {
    if (date.year() < 2000 || date.year() > 2099)
        throw Refusal{
            QStringLiteral("année %1 hors de 2000 à 2099, qu'une date « jj/mm/aa » ne peut pas tenir")
                .arg(date.year())};
    return FrenchDates::shortDate(date);
}

// The local moments of the first occurrences of a repeated component in a time zone: they must all fall
// on the same local weekday and clock time for one alert to stand for them.
void checkStaysLocal(const Moment& first, int stepDays, const AlarmTime* alarm, const QDateTime& expected) {
    if (first.floating || first.allDay)
        return;
    const int occurrences = stepDays == 1 ? 366 : 53;
    for (int k = 1; k < occurrences; ++k) {
        icaltimetype time = first.raw;
        icaltime_adjust(&time, k * stepDays, 0, 0, 0);
        QDateTime local = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, time.zone));
        if (alarm)
            local = shifted(local, alarm->offset);
        if (local.time() != expected.time() ||
            (stepDays == 7 && local.date().dayOfWeek() != expected.date().dayOfWeek()))
            throw Refusal{
                QStringLiteral("fuseau horaire « %1 » dont l'heure ne reste pas la même à l'heure locale "
                               "au fil de l'année")
                    .arg(utf8(icaltimezone_get_tzid(const_cast<icaltimezone*>(time.zone))))};
    }
}

// The message of a component: its summary, else its first alarm's description.
QString messageOf(icalcomponent* component) {
    QString text = utf8(icalcomponent_get_summary(component));
    if (Blanks::trim(text).isEmpty()) {
        if (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT))
            text = utf8(icalcomponent_get_description(alarm));
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text = Blanks::trim(text);
    if (text.isEmpty())
        throw Refusal{QStringLiteral("aucun texte (ni résumé ni description d'alarme)")};
    if (text.startsWith(MessageContent::ProgramPrefix) || text.startsWith(MessageContent::MediaPrefix))
        throw Refusal{QStringLiteral("le texte commence par « %1 » et serait pris pour un lancement")
                          .arg(text.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':'))};
    if (const QStringList outside = Windows1252::unstorable(text); !outside.isEmpty()) {
        QStringList shown;
        for (const QString& character : outside)
            shown << QStringLiteral("« %1 » (U+%2)")
                         .arg(character, QString::number(character.toUcs4().value(0), 16)
                                             .toUpper()
                                             .rightJustified(4, QLatin1Char('0')));
        throw Refusal{
            QStringLiteral("caractères hors de Windows-1252 : %1").arg(shown.join(QStringLiteral(", ")))};
    }
    if (text.size() > AlertRecord::MessageWidth)
        throw Refusal{QStringLiteral("texte de %1 caractères, plus que les %2 d'une ilvane")
                          .arg(text.size())
                          .arg(AlertRecord::MessageWidth)};
    return text;
}

std::optional<AlertRecord> exactRecord(icalcomponent* component) {
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        if (qstricmp(icalproperty_get_x_name(property), CalendarExport::RecordProperty) != 0)
            continue;
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray(icalproperty_get_x(property)).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != AlertRecord::Size)
            throw Refusal{
                QStringLiteral("propriété %1 abîmée").arg(QLatin1String(CalendarExport::RecordProperty))};
        return AlertRecord::fromBytes(decoded.decoded.constData(), decoded.decoded.size());
    }
    return std::nullopt;
}

bool leftOut(icalcomponent* component) {
    const icalproperty_status status = icalcomponent_get_status(component);
    return status == ICAL_STATUS_CANCELLED || status == ICAL_STATUS_COMPLETED ||
           icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY);
}

AlertRecord recordOf(icalcomponent* component) {
    if (const auto exact = exactRecord(component))
        return *exact;

    const bool task = icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
    icalproperty* startProperty = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    const std::optional<Moment> start = momentOf(startProperty, icalcomponent_get_dtstart(component));
    std::optional<Moment> end;
    if (task) {
        icalproperty* due = icalcomponent_get_first_property(component, ICAL_DUE_PROPERTY);
        end = momentOf(due ? due : icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY),
                       icalcomponent_get_due(component));
    } else if (start) {
        icalproperty* endProperty = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY);
        end = momentOf(endProperty ? endProperty : startProperty, icalcomponent_get_dtend(component));
    }
    const QString message = messageOf(component);
    const Repetition repetition = repetitionOf(component);
    const std::optional<AlarmTime> alarm = earliestAlarm(component, start, end);
    // A task is due at its due time; an event comes at its start.
    const std::optional<Moment>& base = task && end ? end : start;
    if (!base && !alarm)
        throw Refusal{QStringLiteral("ni date ni heure")};

    if (repetition.kind == Repetition::Kind::None) {
        if (alarm)
            return AlertRecord::fromTexts(dateText(alarm->moment.date()), hoursMinutes(alarm->moment),
                                          message);
        if (base->allDay)
            return AlertRecord::fromTexts(dateText(base->local.date()), QStringLiteral("Start"), message);
        return AlertRecord::fromTexts(dateText(base->local.date()), hoursMinutes(base->local), message);
    }

    if (!base)
        throw Refusal{QStringLiteral("répétition sans date de début")};
    if (alarm && alarm->fixed)
        throw Refusal{
            QStringLiteral("alarme à un moment fixe sur un événement répété, impossible à représenter")};
    // The first occurrence: the start, moved on to the repeated weekday when one is named.
    Moment first = *base;
    if (repetition.kind == Repetition::Kind::Weekly && repetition.icalWeekday != 0) {
        const int days = (repetition.icalWeekday - icaltime_day_of_week(first.raw) + 7) % 7;
        icaltime_adjust(&first.raw, days, 0, 0, 0);
        first.local = first.local.addDays(days);
        if (!first.floating && !first.allDay)
            first.local =
                QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(first.raw, first.raw.zone));
    }
    if (!alarm && first.allDay) {
        if (repetition.kind == Repetition::Kind::Daily)
            return AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"), message);
        return AlertRecord::fromTexts(weekdayWordOf(first.local.date()), QStringLiteral("00:00"), message);
    }
    const QDateTime moment = alarm ? shifted(first.local, alarm->offset) : first.local;
    const int step = repetition.kind == Repetition::Kind::Daily ? 1 : 7;
    checkStaysLocal(first, step, alarm ? &*alarm : nullptr, moment);
    const QString time = hoursMinutes(moment);
    if (repetition.kind == Repetition::Kind::Daily)
        return AlertRecord::fromTexts(QStringLiteral("jours"), time, message);
    return AlertRecord::fromTexts(weekdayWordOf(moment.date()), time, message);
}

QString describe(icalcomponent* component, int number) {
    const bool task = icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
    QString summary = Blanks::trim(utf8(icalcomponent_get_summary(component)).simplified());
    if (summary.size() > 40)
        summary = summary.left(39) + QStringLiteral("…");
    return QStringLiteral("%1 n° %2%3")
        .arg(task ? QStringLiteral("Tâche") : QStringLiteral("Événement"))
        .arg(number)
        .arg(summary.isEmpty() ? QString() : QStringLiteral(" « %1 »").arg(summary));
}

void collectParseErrors(icalcomponent* component, QStringList& refusals) {
    for (icalproperty* error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); error;
         error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY))
        refusals << QStringLiteral("Ligne illisible dans %1 : %2")
                        .arg(utf8(icalcomponent_kind_to_string(icalcomponent_isa(component))),
                             utf8(icalproperty_get_xlicerror(error)));
    for (icalcomponent* inner = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); inner;
         inner = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        collectParseErrors(inner, refusals);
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

Result read(const QByteArray& calendar) {
    Result result;
    // The parser reads a C string: a zero byte would end the file early, unseen.
    if (calendar.contains('\0')) {
        result.refusals << QStringLiteral(
            "Le fichier contient des octets nuls : ce n'est pas un calendrier iCalendar");
        return result;
    }
    IcalComponentPtr root(icalparser_parse_string(calendar.constData()));
    const std::vector<icalcomponent*> calendars =
        root ? calendarsIn(root.get()) : std::vector<icalcomponent*>{};
    if (calendars.empty()) {
        result.refusals << QStringLiteral(
            "Le fichier ne contient aucun calendrier iCalendar (BEGIN:VCALENDAR)");
        return result;
    }
    collectParseErrors(root.get(), result.refusals);

    int number = 0;
    for (icalcomponent* each : calendars) {
        for (icalcomponent* component = icalcomponent_get_first_component(each, ICAL_ANY_COMPONENT);
             component; component = icalcomponent_get_next_component(each, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(component);
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT)
                continue;
            ++number;
            if (leftOut(component)) {
                ++result.leftOut;
                continue;
            }
            try {
                result.records << recordOf(component);
            } catch (const Refusal& refusal) {
                result.refusals << describe(component, number) + QStringLiteral(" : ") + refusal.reason;
            }
        }
    }
    return result;
}

} // namespace CalendarImport
