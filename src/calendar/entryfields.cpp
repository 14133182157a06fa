#include "calendar/entryfields.h"

#include "platform/frenchdates.h"
#include "platform/terminaltext.h"
#include "store/alertrecord.h"
#include "store/blanks.h"
#include "store/messagecontent.h"
#include "store/windows1252.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <optional>

namespace EntryFields {

namespace {

QString utf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// A text from the file quoted in a reason: its control characters escaped, shortened when long.
QString quoted(const QString& text) {
    const QString shown = TerminalText::shown(text);
    return shown.size() > 60 ? shown.left(59) + QStringLiteral("…") : shown;
}

// A moment as the computer's clock shows it. A time in a zone is converted to local time (exact to the
// second across changes of the clock); a floating time or a date stays the clock time it is written as,
// held as UTC where no change of the clock moves it.
struct Moment {
    QDateTime clock;
    bool allDay = false;
    bool zoned = false;
    icaltimetype raw{};
    QString zoneName; // as the file names it, for a reason
};

QDateTime clockTime(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

// The clock time of a moment, comparable whatever its kind.
QDateTime onTheClock(const QDateTime& moment) {
    return clockTime(moment.date(), moment.time());
}

QDateTime localOf(icaltimetype time, const icaltimezone* zone) {
    return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, zone));
}

bool noneOf(const short* values) {
    return values[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// Converting a time of a zone makes libical work out the zone's changes of clock from its rules, up to
// that year: only the years a calendar means, and only rules such as real zones have (once a year, at
// most a few dozen of them), are worth that work. A crafted zone changing every second, or a date in the
// year 6026, would keep the import busy for minutes.
constexpr int FirstConvertedYear = 1900;
constexpr int LastConvertedYear = 2199;
constexpr int MostZoneRules = 50;
constexpr int MostZoneDates = 2000;

Refusal unrealZone(const QString& name) {
    return {QStringLiteral("un fuseau horaire « %1 » décrit par des règles qu'aucun fuseau réel n'a")
                .arg(quoted(name))};
}

Done withinConvertedYears(const icaltimetype& time) {
    if (time.year < FirstConvertedYear || time.year > LastConvertedYear)
        return Refusal{
            QStringLiteral("année %1 hors de 2000 à 2099, qu'une date « jj/mm/aa » ne peut pas tenir")
                .arg(time.year)};
    return {};
}

// Whether a zone the calendar describes itself has rules such as real zones have.
Done realRules(const icaltimezone* zone, const QString& name) {
    icalcomponent* description = icaltimezone_get_component(const_cast<icaltimezone*>(zone));
    if (!description)
        return {};
    int rules = 0;
    int dates = 0;
    for (icalcomponent* observance = icalcomponent_get_first_component(description, ICAL_ANY_COMPONENT);
         observance; observance = icalcomponent_get_next_component(description, ICAL_ANY_COMPONENT)) {
        for (icalproperty* property = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY);
             property; property = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(property);
            if (rule.freq != ICAL_YEARLY_RECURRENCE || !noneOf(rule.by_second) || !noneOf(rule.by_minute) ||
                !noneOf(rule.by_hour) || ++rules > MostZoneRules)
                return unrealZone(name);
        }
        dates += icalcomponent_count_properties(observance, ICAL_RDATE_PROPERTY);
        if (dates > MostZoneDates)
            return unrealZone(name);
    }
    return {};
}

// A zone of the system's database by the name a calendar gives it: an IANA name ("Europe/Paris", or as
// libical and Evolution write it, "/freeassociation.sourceforge.net/Europe/Paris"), or a Windows name as
// Outlook and Exchange write it ("Romance Standard Time"), through its usual IANA zone. The system's rules
// are the truth for such a zone: calendar programs describe it in their own VTIMEZONE only as far as they
// care (khal: the two changes around the event, and nothing after), and a description that stops would
// move a repeated event by an hour at the next change it does not tell.
const icaltimezone* systemZone(const QString& name) {
    if (name.isEmpty())
        return nullptr;
    const QByteArray utf8Name = name.toUtf8();
    if (const icaltimezone* zone = icaltimezone_get_builtin_timezone(utf8Name.constData()))
        return zone;
    if (const icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(utf8Name.constData()))
        return zone;
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(utf8Name);
    return iana.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(iana.constData());
}

// The moment of a date or date-time property as libical read it, its time zone resolved through the
// system's zone database when it knows the zone, else through the calendar's VTIMEZONE; nothing when the
// property is absent.
Refusable<std::optional<Moment>> momentOf(icalproperty* property, icaltimetype time) {
    if (!property || icaltime_is_null_time(time))
        return std::optional<Moment>();
    Moment moment;
    moment.raw = time;
    if (icaltime_is_date(time)) {
        moment.allDay = true;
        moment.clock = clockTime(QDate(time.year, time.month, time.day), QTime(0, 0));
        return {moment};
    }
    // A zone the system knows is read from its database; another only from the calendar's description.
    bool described = false;
    icalparameter* zoneName = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (zoneName && !icaltime_is_utc(time)) {
        moment.zoneName = utf8(icalparameter_get_tzid(zoneName));
        if (const icaltimezone* known = systemZone(moment.zoneName))
            time.zone = known;
        else if (!time.zone)
            return Refusal{QStringLiteral("un fuseau horaire « %1 » inconnu").arg(quoted(moment.zoneName))};
        else
            described = true;
        moment.raw = time;
    } else if (time.zone) {
        moment.zoneName = utf8(icaltimezone_get_tzid(const_cast<icaltimezone*>(time.zone)));
    }
    if (time.zone) {
        if (const Done years = withinConvertedYears(time); years.refused())
            return years.refusal();
        if (described)
            if (const Done real = realRules(time.zone, moment.zoneName); real.refused())
                return real.refusal();
        moment.zoned = true;
        moment.clock = localOf(time, time.zone);
    } else {
        moment.clock =
            clockTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
    }
    return {moment};
}

QDateTime shifted(const QDateTime& from, const icaldurationtype& duration) {
    const int sign = duration.is_neg ? -1 : 1;
    // Days and weeks are calendar days, the rest exact seconds.
    return from.addDays(sign * qint64(duration.weeks * 7 + duration.days))
        .addSecs(sign * qint64(duration.hours * 3600 + duration.minutes * 60 + duration.seconds));
}

// When the entry's alarms ring first: a relative trigger from its start or end, or a fixed moment.
struct AlarmTime {
    bool fixed = false;
    bool fromEnd = false;
    icaldurationtype offset{};
    QDateTime moment; // the first occurrence's
};

// An alarm that does nothing: Apple's calendars keep one ("ACTION:NONE", set in 1976) to say "no alarm".
bool silent(icalcomponent* alarm) {
    icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
    return action && qstricmp(icalproperty_get_value_as_string(action), "NONE") == 0;
}

Refusable<std::optional<AlarmTime>> earliestAlarm(icalcomponent* entry, const std::optional<Moment>& start,
                                                  const std::optional<Moment>& end) {
    std::optional<AlarmTime> earliest;
    for (icalcomponent* alarm = icalcomponent_get_first_component(entry, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(entry, ICAL_VALARM_COMPONENT)) {
        icalproperty* triggerProperty = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!triggerProperty || silent(alarm))
            continue;
        const icaltriggertype trigger = icalproperty_get_trigger(triggerProperty);
        AlarmTime time;
        if (!icaltime_is_null_time(trigger.time)) {
            const icaltimezone* zone =
                trigger.time.zone ? trigger.time.zone : icaltimezone_get_utc_timezone();
            if (const Done years = withinConvertedYears(trigger.time); years.refused())
                return years.refusal();
            if (const Done real =
                    realRules(zone, utf8(icaltimezone_get_tzid(const_cast<icaltimezone*>(zone))));
                real.refused())
                return real.refusal();
            time.fixed = true;
            time.moment = localOf(trigger.time, zone);
        } else {
            icalparameter* related =
                icalproperty_get_first_parameter(triggerProperty, ICAL_RELATED_PARAMETER);
            time.fromEnd = related && icalparameter_get_related(related) == ICAL_RELATED_END;
            time.offset = trigger.duration;
            const std::optional<Moment>& base = time.fromEnd ? end : start;
            if (!base)
                return Refusal{time.fromEnd
                                   ? QStringLiteral("une alarme liée à une fin qui n'est pas donnée")
                                   : QStringLiteral("une alarme liée à un début qui n'est pas donné")};
            time.moment = shifted(base->clock, time.offset);
        }
        if (!earliest || onTheClock(time.moment) < onTheClock(earliest->moment))
            earliest = time;
    }
    return {earliest};
}

// The repetition an alert can hold: none, every week on one day, every day.
struct Repetition {
    enum class Kind { None, Weekly, Daily } kind = Kind::None;
    int icalWeekday = 0; // Weekly with a BYDAY: 1 (Sunday) to 7 (Saturday); 0: the start's weekday
};

int weekdaysIn(const icalrecurrencetype& rule) {
    int days = 0;
    while (days < ICAL_BY_DAY_SIZE && rule.by_day[days] != ICAL_RECURRENCE_ARRAY_MAX)
        ++days;
    return days;
}

// "lundis, mercredis et vendredis": the weekdays a rule names, in its order.
QString weekdaysNamed(const icalrecurrencetype& rule) {
    QStringList words;
    for (int i = 0; i < weekdaysIn(rule); ++i) {
        const int icalDay = int(icalrecurrencetype_day_day_of_week(rule.by_day[i])); // 1: Sunday
        if (icalDay >= 1 && icalDay <= 7)
            words << FrenchDates::weekdayWords().at((icalDay + 5) % 7);
    }
    if (words.size() < 2)
        return words.join(QString());
    const QString last = words.takeLast();
    return words.join(QStringLiteral(", ")) + QStringLiteral(" et ") + last;
}

// A repetition that an alert cannot hold, as a person says it.
QString repetitionWords(const icalrecurrencetype& rule) {
    if (rule.interval > 1) {
        const QString every = QString::number(rule.interval);
        switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
            return QStringLiteral("une répétition toutes les %1 secondes").arg(every);
        case ICAL_MINUTELY_RECURRENCE:
            return QStringLiteral("une répétition toutes les %1 minutes").arg(every);
        case ICAL_HOURLY_RECURRENCE:
            return QStringLiteral("une répétition toutes les %1 heures").arg(every);
        case ICAL_DAILY_RECURRENCE:
            return QStringLiteral("une répétition tous les %1 jours").arg(every);
        case ICAL_WEEKLY_RECURRENCE:
            return QStringLiteral("une répétition toutes les %1 semaines").arg(every);
        case ICAL_MONTHLY_RECURRENCE:
            return QStringLiteral("une répétition tous les %1 mois").arg(every);
        case ICAL_YEARLY_RECURRENCE:
            return QStringLiteral("une répétition tous les %1 ans").arg(every);
        default:
            break;
        }
    }
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return QStringLiteral("une répétition chaque seconde");
    case ICAL_MINUTELY_RECURRENCE:
        return QStringLiteral("une répétition chaque minute");
    case ICAL_HOURLY_RECURRENCE:
        return QStringLiteral("une répétition chaque heure");
    case ICAL_MONTHLY_RECURRENCE:
        return QStringLiteral("une répétition mensuelle");
    case ICAL_YEARLY_RECURRENCE:
        return QStringLiteral("une répétition annuelle");
    case ICAL_DAILY_RECURRENCE:
    case ICAL_WEEKLY_RECURRENCE:
        break;
    default:
        return QStringLiteral("une répétition d'une autre sorte");
    }
    // Every day or every week, narrowed down.
    if (!noneOf(rule.by_second) || !noneOf(rule.by_minute) || !noneOf(rule.by_hour))
        return QStringLiteral("une répétition plusieurs fois par jour");
    if (!noneOf(rule.by_month))
        return QStringLiteral("une répétition certains mois seulement");
    if (noneOf(rule.by_month_day) && noneOf(rule.by_year_day) && noneOf(rule.by_week_no) &&
        noneOf(rule.by_set_pos) && weekdaysIn(rule) > 0)
        return QStringLiteral("une répétition les %1").arg(weekdaysNamed(rule));
    return QStringLiteral("une répétition à certaines dates seulement");
}

// Whether a rule repeats every day or every week on one day, as an alert does, leaving its end aside.
std::optional<Repetition> plainRepetition(const icalrecurrencetype& rule) {
    const bool plain = rule.interval == 1 && noneOf(rule.by_second) && noneOf(rule.by_minute) &&
                       noneOf(rule.by_hour) && noneOf(rule.by_month_day) && noneOf(rule.by_year_day) &&
                       noneOf(rule.by_week_no) && noneOf(rule.by_month) && noneOf(rule.by_set_pos);
    const int days = weekdaysIn(rule);
    bool positioned = false;
    for (int i = 0; i < days; ++i)
        positioned = positioned || icalrecurrencetype_day_position(rule.by_day[i]) != 0;
    if (!plain || positioned)
        return std::nullopt;
    if (rule.freq == ICAL_DAILY_RECURRENCE && days == 0)
        return Repetition{Repetition::Kind::Daily};
    if (rule.freq == ICAL_WEEKLY_RECURRENCE && days == 7)
        return Repetition{Repetition::Kind::Daily};
    if (rule.freq == ICAL_WEEKLY_RECURRENCE && days <= 1)
        return Repetition{Repetition::Kind::Weekly,
                          days == 0 ? 0 : int(icalrecurrencetype_day_day_of_week(rule.by_day[0]))};
    return std::nullopt;
}

Refusable<Repetition> repetitionOf(icalcomponent* entry) {
    if (icalcomponent_get_first_property(entry, ICAL_RDATE_PROPERTY))
        return Refusal{QStringLiteral("des dates ajoutées à la répétition")};
    if (icalcomponent_get_first_property(entry, ICAL_EXDATE_PROPERTY) ||
        icalcomponent_get_first_property(entry, ICAL_EXRULE_PROPERTY))
        return Refusal{QStringLiteral("des dates exclues de la répétition")};
    icalproperty* property = icalcomponent_get_first_property(entry, ICAL_RRULE_PROPERTY);
    if (!property)
        return Repetition{};
    if (icalcomponent_get_next_property(entry, ICAL_RRULE_PROPERTY))
        return Refusal{QStringLiteral("plusieurs répétitions à la fois")};
    const icalrecurrencetype rule = icalproperty_get_rrule(property);
    // One occurrence in all (a birthday exported once): no repetition.
    if (rule.count == 1)
        return Repetition{};
    const std::optional<Repetition> plain = plainRepetition(rule);
    if (!plain)
        return Refusal{repetitionWords(rule)};
    // An alert repeats for ever.
    if (rule.count > 1)
        return Refusal{QStringLiteral("une répétition limitée à %1 fois").arg(rule.count)};
    if (!icaltime_is_null_time(rule.until))
        return Refusal{QStringLiteral("une répétition jusqu'au %1")
                           .arg(QDate(rule.until.year, rule.until.month, rule.until.day)
                                    .toString(QStringLiteral("dd/MM/yyyy")))};
    return *plain;
}

Refusable<QString> hoursMinutes(const QDateTime& moment) {
    if (moment.time().second() != 0)
        return Refusal{QStringLiteral("une heure (%1) avec des secondes, qu'une ilvane ne peut pas tenir")
                           .arg(moment.time().toString(QStringLiteral("HH:mm:ss")))};
    return {FrenchDates::timeHoursMinutes(moment.time())};
}

Refusable<QString> dateText(const QDate& date) {
    if (date.year() < 2000 || date.year() > 2099)
        return Refusal{
            QStringLiteral("année %1 hors de 2000 à 2099, qu'une date « jj/mm/aa » ne peut pas tenir")
                .arg(date.year())};
    return {FrenchDates::shortDate(date)};
}

Refusable<Schedule> once(const QDateTime& moment) {
    const Refusable<QString> date = dateText(moment.date());
    if (!date)
        return date.refusal();
    const Refusable<QString> time = hoursMinutes(moment);
    if (!time)
        return time.refusal();
    return Schedule{*date, *time};
}

// The occurrences of a repeated entry in a time zone must all fall on the same local weekday and clock
// time for one alert to stand for them: follow a year of them.
Done staysAtTheLocalTime(const Moment& first, int stepDays, qint64 leadSeconds, const AlarmTime* alarm,
                         const QDateTime& expected) {
    if (!first.zoned || first.allDay)
        return {};
    const int occurrences = stepDays == 1 ? 366 : 53;
    for (int k = 1; k < occurrences; ++k) {
        icaltimetype time = first.raw;
        icaltime_adjust(&time, k * stepDays, 0, 0, 0);
        QDateTime local = localOf(time, time.zone).addSecs(leadSeconds);
        if (alarm)
            local = shifted(local, alarm->offset);
        if (local.time() != expected.time() ||
            (stepDays == 7 && local.date().dayOfWeek() != expected.date().dayOfWeek()))
            return Refusal{
                QStringLiteral("un fuseau horaire « %1 » dont l'heure ne reste pas la même à l'heure "
                               "locale au fil de l'année")
                    .arg(quoted(first.zoneName))};
    }
    return {};
}

// The fields read above, as the parser's warnings name them, and what each is to a person.
QString fieldWords(const QString& name) {
    static const QHash<QString, QString> words{
        {QStringLiteral("DTSTART"), QStringLiteral("une date de début illisible")},
        {QStringLiteral("DTEND"), QStringLiteral("une date de fin illisible")},
        {QStringLiteral("DUE"), QStringLiteral("une échéance illisible")},
        {QStringLiteral("DURATION"), QStringLiteral("une durée illisible")},
        {QStringLiteral("RRULE"), QStringLiteral("une répétition illisible")},
        {QStringLiteral("EXRULE"), QStringLiteral("des dates exclues de la répétition illisibles")},
        {QStringLiteral("RDATE"), QStringLiteral("des dates ajoutées à la répétition illisibles")},
        {QStringLiteral("EXDATE"), QStringLiteral("des dates exclues de la répétition illisibles")},
        {QStringLiteral("STATUS"), QStringLiteral("un état (confirmé, annulé, terminé…) illisible")},
        {QStringLiteral("RECURRENCE-ID"), QStringLiteral("une occurrence modifiée illisible")},
        {QStringLiteral("COMPLETED"), QStringLiteral("une date d'achèvement illisible")},
        {QStringLiteral("TRIGGER"), QStringLiteral("une alarme illisible")}};
    return words.value(name);
}

// The property a parser warning names ("… in DTSTART property …", "… for property DTSTART …"); empty
// when it names none. Only the warning's own words are searched, not the line it quotes after ":".
QString propertyNamedIn(const QString& warning) {
    static const QRegularExpression named(
        QStringLiteral("(?:\\b([A-Z][A-Z0-9-]*) property\\b|\\bproperty ([A-Z][A-Z0-9-]*)\\b)"));
    const QRegularExpressionMatch match = named.match(warning.section(QLatin1Char(':'), 0, 0));
    return match.hasMatch() ? match.captured(1) + match.captured(2) : QString();
}

Done readableIn(icalcomponent* component) {
    for (icalproperty* error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); error;
         error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        icalparameter* type = icalproperty_get_first_parameter(error, ICAL_XLICERRORTYPE_PARAMETER);
        if (!type)
            continue;
        const icalparameter_xlicerrortype kind = icalparameter_get_xlicerrortype(type);
        if (kind != ICAL_XLICERRORTYPE_VALUEPARSEERROR && kind != ICAL_XLICERRORTYPE_PARAMETERVALUEPARSEERROR)
            continue;
        if (const QString words = fieldWords(propertyNamedIn(utf8(icalproperty_get_xlicerror(error))));
            !words.isEmpty())
            return Refusal{words};
    }
    return {};
}

} // namespace

Refusable<Schedule> scheduleOf(icalcomponent* entry) {
    const bool task = icalcomponent_isa(entry) == ICAL_VTODO_COMPONENT;
    icalproperty* startProperty = icalcomponent_get_first_property(entry, ICAL_DTSTART_PROPERTY);
    const Refusable<std::optional<Moment>> start = momentOf(startProperty, icalcomponent_get_dtstart(entry));
    if (!start)
        return start.refusal();
    Refusable<std::optional<Moment>> end = std::optional<Moment>();
    if (task) {
        icalproperty* due = icalcomponent_get_first_property(entry, ICAL_DUE_PROPERTY);
        end = momentOf(due ? due : icalcomponent_get_first_property(entry, ICAL_DURATION_PROPERTY),
                       icalcomponent_get_due(entry));
    } else if (*start) {
        icalproperty* endProperty = icalcomponent_get_first_property(entry, ICAL_DTEND_PROPERTY);
        end = momentOf(endProperty ? endProperty : startProperty, icalcomponent_get_dtend(entry));
    }
    if (!end)
        return end.refusal();
    const Refusable<Repetition> repetition = repetitionOf(entry);
    if (!repetition)
        return repetition.refusal();
    const Refusable<std::optional<AlarmTime>> alarmRead = earliestAlarm(entry, *start, *end);
    if (!alarmRead)
        return alarmRead.refusal();
    const std::optional<AlarmTime>& alarm = *alarmRead;
    // A task is due at its due time; an event comes at its start.
    const std::optional<Moment>& base = task && *end ? *end : *start;
    if (!base && !alarm)
        return Refusal{QStringLiteral("ni date ni heure")};

    if (repetition->kind == Repetition::Kind::None) {
        if (alarm)
            return once(alarm->moment);
        if (base->allDay) {
            const Refusable<QString> date = dateText(base->clock.date());
            if (!date)
                return date.refusal();
            return Schedule{*date, QStringLiteral("Start")};
        }
        return once(base->clock);
    }

    if (!base)
        return Refusal{QStringLiteral("une répétition sans date de début")};
    if (alarm && alarm->fixed)
        return Refusal{QStringLiteral("une alarme à une date fixe sur un événement répété")};
    // The first occurrence: the start, moved on to the repeated weekday when one is named.
    Moment first = *base;
    if (repetition->kind == Repetition::Kind::Weekly && repetition->icalWeekday != 0) {
        const int days = (repetition->icalWeekday - icaltime_day_of_week(first.raw) + 7) % 7;
        icaltime_adjust(&first.raw, days, 0, 0, 0);
        first.clock =
            first.zoned && !first.allDay ? localOf(first.raw, first.raw.zone) : first.clock.addDays(days);
    }
    if (!alarm && first.allDay) {
        if (repetition->kind == Repetition::Kind::Daily)
            return Schedule{QStringLiteral("Tous"), QStringLiteral("Start")};
        return Schedule{FrenchDates::weekdayWord(first.clock.date()), QStringLiteral("00:00")};
    }
    // An alarm related to the end rings that long after each occurrence's start, and then its offset.
    const qint64 lead = alarm && alarm->fromEnd && *end ? base->clock.secsTo((*end)->clock) : 0;
    const QDateTime moment = alarm ? shifted(first.clock.addSecs(lead), alarm->offset) : first.clock;
    const int step = repetition->kind == Repetition::Kind::Daily ? 1 : 7;
    if (const Done steady = staysAtTheLocalTime(first, step, lead, alarm ? &*alarm : nullptr, moment);
        steady.refused())
        return steady.refusal();
    const Refusable<QString> time = hoursMinutes(moment);
    if (!time)
        return time.refusal();
    if (repetition->kind == Repetition::Kind::Daily)
        return Schedule{QStringLiteral("jours"), *time};
    return Schedule{FrenchDates::weekdayWord(moment.date()), *time};
}

QString whenOf(icalcomponent* entry) {
    const bool task = icalcomponent_isa(entry) == ICAL_VTODO_COMPONENT;
    const Refusable<std::optional<Moment>> start = momentOf(
        icalcomponent_get_first_property(entry, ICAL_DTSTART_PROPERTY), icalcomponent_get_dtstart(entry));
    icalproperty* dueProperty = task ? icalcomponent_get_first_property(entry, ICAL_DUE_PROPERTY) : nullptr;
    const Refusable<std::optional<Moment>> due = dueProperty
                                                     ? momentOf(dueProperty, icalcomponent_get_due(entry))
                                                     : Refusable<std::optional<Moment>>(std::nullopt);
    const Refusable<std::optional<Moment>>& base = dueProperty ? due : start;
    if (!base || !*base)
        return {};
    const Moment& moment = **base;
    const QString date = moment.clock.date().toString(QStringLiteral("dd/MM/yy"));
    const QString time = FrenchDates::timeHoursMinutes(moment.clock.time());

    std::optional<Repetition> repetition;
    if (icalproperty* property = icalcomponent_get_first_property(entry, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(property);
        if (rule.count == 1)
            repetition = Repetition{};
        else if (const std::optional<Repetition> plain = plainRepetition(rule))
            repetition = plain;
        else if (rule.freq == ICAL_NO_RECURRENCE)
            repetition = Repetition{};
        else
            return moment.allDay ? QStringLiteral("(à partir du %1)").arg(date)
                                 : QStringLiteral("(à partir du %1 à %2)").arg(date, time);
    }
    if (!repetition || repetition->kind == Repetition::Kind::None)
        return moment.allDay ? QStringLiteral("du %1").arg(date)
                             : QStringLiteral("du %1 à %2").arg(date, time);
    QString every = QStringLiteral("tous les jours");
    if (repetition->kind == Repetition::Kind::Weekly) {
        const int weekday = repetition->icalWeekday != 0 ? (repetition->icalWeekday + 5) % 7
                                                         : moment.clock.date().dayOfWeek() - 1;
        every = QStringLiteral("tous les ") + FrenchDates::weekdayWords().at(weekday);
    }
    return moment.allDay ? QStringLiteral("(%1)").arg(every) : QStringLiteral("(%1 à %2)").arg(every, time);
}

Refusable<QString> messageOf(icalcomponent* entry) {
    QString text = utf8(icalcomponent_get_summary(entry));
    if (Blanks::trim(text).isEmpty()) {
        if (icalcomponent* alarm = icalcomponent_get_first_component(entry, ICAL_VALARM_COMPONENT))
            text = utf8(icalcomponent_get_description(alarm));
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text = Blanks::trim(text);
    if (text.isEmpty())
        return Refusal{QStringLiteral("aucun texte (ni résumé ni description d'alarme)")};
    if (text.startsWith(MessageContent::ProgramPrefix) || text.startsWith(MessageContent::MediaPrefix))
        return Refusal{QStringLiteral("le texte commence par « %1 » et serait pris pour un lancement")
                           .arg(text.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':'))};
    if (const QStringList outside = Windows1252::unstorable(text); !outside.isEmpty()) {
        QStringList shown;
        for (const QString& character : outside)
            shown << QStringLiteral("« %1 » (U+%2)")
                         .arg(TerminalText::shown(character), QString::number(character.toUcs4().value(0), 16)
                                                                  .toUpper()
                                                                  .rightJustified(4, QLatin1Char('0')));
        return Refusal{
            QStringLiteral("caractères hors de Windows-1252 : %1").arg(shown.join(QStringLiteral(", ")))};
    }
    if (text.size() > AlertRecord::MessageWidth)
        return Refusal{QStringLiteral("texte de %1 caractères, plus que les %2 d'une ilvane")
                           .arg(text.size())
                           .arg(AlertRecord::MessageWidth)};
    return text;
}

bool holdsDates(icalcomponent* entry) {
    for (icalproperty_kind kind :
         {ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY, ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY,
          ICAL_EXDATE_PROPERTY, ICAL_EXRULE_PROPERTY, ICAL_RECURRENCEID_PROPERTY})
        if (icalcomponent_get_first_property(entry, kind))
            return true;
    return icalcomponent_get_first_component(entry, ICAL_VALARM_COMPONENT) != nullptr;
}

Done readableFields(icalcomponent* entry) {
    if (Done readable = readableIn(entry); readable.refused())
        return readable;
    for (icalcomponent* alarm = icalcomponent_get_first_component(entry, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(entry, ICAL_VALARM_COMPONENT))
        if (Done readable = readableIn(alarm); readable.refused())
            return readable;
    return {};
}

} // namespace EntryFields
