/*
 * Rewrites the text of one calendar entry so that it stands for an alert changed from `from` to
 * `to`, and leaves the rest of the file as it was. apply parses the text and takes the first
 * event, else the first task. It renames the entry when the message changed. When the date or time
 * changed, it reads the first occurrence with the repetition set aside, works out the target
 * moment, moves the dates and alarms, and then rewrites the repetition. Last it sets the order and
 * record properties, refreshes the stamps and serialises the calendar. It returns the result only
 * if CalendarImport reads it back as exactly the alert `to`.
 */
#include "calendar/entrypatch.h"

#include "calendar/alertschedule.h"
#include "calendar/calendarexport.h"
#include "calendar/calendarimport.h"
#include "calendar/entryfields.h"
#include "calendar/icalcomponentptr.h"
#include "calendar/recordwording.h"
#include "store/blanks.h"

#include <QDate>
#include <QTime>

#include <libical/ical.h>

#include <vector>

namespace EntryPatch {

namespace {

// Name of the extension property that carries the alert's order. setX and hasX match it without
// regard to case.
const char* const OrderProperty = "X-ILVANE-ORDER";
// Indexed by QDate::dayOfWeek() minus one (1 is Monday, 7 is Sunday), so that repeatAs can turn a
// Qt day into libical's weekday.
const icalrecurrencetype_weekday Weekdays[] = {
    ICAL_MONDAY_WEEKDAY, ICAL_TUESDAY_WEEKDAY,  ICAL_WEDNESDAY_WEEKDAY, ICAL_THURSDAY_WEEKDAY,
    ICAL_FRIDAY_WEEKDAY, ICAL_SATURDAY_WEEKDAY, ICAL_SUNDAY_WEEKDAY};

// Every refusal made in this file passes through here, so each reason starts with the same prefix.
Refusal cannot(const QString& why) {
    return Refusal{QStringLiteral("l'entrée ne peut pas être changée sur place : %1").arg(why)};
}

// When the alert of an entry comes, on the clock: a day, and a time of day unless it comes at the
// program's start that day (an all-day event without an alarm).
struct ClockMoment {
    QDate date;
    // Empty when the time text is "Start".
    std::optional<QTime> time;
};

// Returns nullopt when the date does not parse, or when the time is neither "Start" nor a readable
// time.
std::optional<ClockMoment> momentOfTexts(const QString& date, const QString& time) {
    const QDate day = AlertSchedule::dateOfText(date);
    if (!day.isValid())
        return std::nullopt;
    if (time == QLatin1String("Start"))
        return ClockMoment{day, std::nullopt};
    const QTime clock = AlertSchedule::timeOfText(time);
    if (!clock.isValid())
        return std::nullopt;
    return ClockMoment{day, clock};
}

// Collects the properties first, so callers can remove, free or add properties while they walk the
// list. Doing that against libical's own per-component iterator could disturb it.
std::vector<icalproperty*> propertiesOf(icalcomponent* component, icalproperty_kind kind) {
    std::vector<icalproperty*> found;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind); property;
         property = icalcomponent_get_next_property(component, kind))
        found.push_back(property);
    return found;
}

// An alarm without an ACTION still counts. Only ACTION:NONE, matched without regard to case, is
// skipped.
std::vector<icalcomponent*> alarmsOf(icalcomponent* entry) {
    std::vector<icalcomponent*> alarms;
    for (icalcomponent* alarm = icalcomponent_get_first_component(entry, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(entry, ICAL_VALARM_COMPONENT)) {
        icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        // Apple's "no alarm" (ACTION:NONE) is not one.
        if (action && qstricmp(icalproperty_get_value_as_string(action), "NONE") == 0)
            continue;
        alarms.push_back(alarm);
    }
    return alarms;
}

// The start decides, else the due time. The entry is all-day when that value is a bare date, and
// false when it has neither.
bool isAllDay(icalcomponent* entry) {
    icalproperty* start = icalcomponent_get_first_property(entry, ICAL_DTSTART_PROPERTY);
    if (!start)
        start = icalcomponent_get_first_property(entry, ICAL_DUE_PROPERTY);
    return start && icaltime_is_date(icalvalue_get_datetimedate(icalproperty_get_value(start)));
}

// The first occurrence of the entry's alert: the entry read as if it did not repeat.
Refusable<ClockMoment> firstOccurrence(icalcomponent* entry) {
    // The rules are taken out so that scheduleOf sees the entry as if it did not repeat. They are
    // added back before the refusal check, so the entry keeps them whatever scheduleOf returned.
    const std::vector<icalproperty*> rules = propertiesOf(entry, ICAL_RRULE_PROPERTY);
    std::vector<icalproperty*> removed;
    for (icalproperty* rule : rules) {
        icalcomponent_remove_property(entry, rule);
        removed.push_back(rule);
    }
    const Refusable<EntryFields::Schedule> schedule = EntryFields::scheduleOf(entry);
    for (icalproperty* rule : removed)
        icalcomponent_add_property(entry, rule);
    if (schedule.refused())
        return cannot(schedule.reason());
    const std::optional<ClockMoment> moment = momentOfTexts(schedule->date, schedule->time);
    if (!moment)
        return cannot(QStringLiteral("sa première occurrence n'a pas de date"));
    return *moment;
}

// Where the alert is to come instead, near the entry's first occurrence for a repetition.
Refusable<ClockMoment> targetOf(const AlertRecord& to, const ClockMoment& current, bool allDay) {
    const AlertSchedule schedule = AlertSchedule::of(to);
    switch (schedule.shape) {
    case AlertSchedule::Shape::DateAndTime:
        return ClockMoment{schedule.date, schedule.time};
    case AlertSchedule::Shape::DateAtStart:
        return ClockMoment{schedule.date, std::nullopt};
    case AlertSchedule::Shape::Weekday: {
        // The same week's day, the nearest one.
        const int shift = (schedule.dayOfWeek - current.date.dayOfWeek() + 10) % 7 - 3;
        // A weekly alert at 00:00 on an all-day entry stays at the program's start. Any other
        // weekly alert keeps its time.
        const bool atStart = allDay && schedule.time == QTime(0, 0);
        return ClockMoment{current.date.addDays(shift),
                           atStart ? std::nullopt : std::optional<QTime>(schedule.time)};
    }
    case AlertSchedule::Shape::EveryDay:
        // Every day keeps the first occurrence's day. Only its time of day changes.
        return ClockMoment{current.date, schedule.time};
    case AlertSchedule::Shape::Other:
        break;
    }
    // Other shapes have no calendar date to move the entry to.
    return cannot(QStringLiteral("l'ilvane n'a pas de date de calendrier"));
}

// Null values are left alone. A bare date moves by whole days only, because it cannot hold
// seconds. A date-time moves by both days and seconds.
void shiftTime(icalproperty* property, int days, int seconds) {
    icaltimetype time = icalvalue_get_datetimedate(icalproperty_get_value(property));
    if (icaltime_is_null_time(time))
        return;
    if (icaltime_is_date(time))
        icaltime_adjust(&time, days, 0, 0, 0);
    else
        icaltime_adjust(&time, days, 0, 0, seconds);
    icalvalue* value = icalproperty_get_value(property);
    icalvalue_set_datetimedate(value, time);
}

// Goes through the count of seconds. Example: -PT15M is -900 seconds, and adding 3600 gives 2700,
// which is PT45M.
icaldurationtype plusSeconds(icaldurationtype duration, int seconds) {
    return icaldurationtype_from_int(icaldurationtype_as_int(duration) + seconds);
}

// Moves the entry by whole days and seconds: its dates, and its alarms where a date cannot take the
// seconds (an all-day event).
void move(icalcomponent* entry, int days, int seconds, bool allDay) {
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
        for (icalproperty* property : propertiesOf(entry, kind))
            shiftTime(property, days, seconds);
    for (icalcomponent* alarm : alarmsOf(entry)) {
        for (icalproperty* property : propertiesOf(alarm, ICAL_TRIGGER_PROPERTY)) {
            icaltriggertype trigger = icalproperty_get_trigger(property);
            // An absolute trigger moves like the dates. A relative trigger already follows a timed
            // start. On an all-day entry the time of day lives only in the offset, so the seconds
            // are added there, while the days follow the date.
            if (!icaltime_is_null_time(trigger.time)) {
                icaltime_adjust(&trigger.time, days, 0, 0, seconds);
                icalproperty_set_trigger(property, trigger);
            } else if (allDay && seconds != 0) {
                trigger.duration = plusSeconds(trigger.duration, seconds);
                icalproperty_set_trigger(property, trigger);
            }
        }
    }
}

// A DISPLAY alarm set relative to the start. Example: 14:30 gives 52200 seconds. The caller adds
// it to the entry.
icalcomponent* displayAlarm(int secondsIntoTheDay, const QByteArray& description) {
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_int(secondsIntoTheDay);
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    icalcomponent_add_property(alarm, icalproperty_new_description(description.constData()));
    return alarm;
}

// The entry's alert moved from `current` to `target`. Refused when the entry cannot say it without
// changing its kind (a timed event at the program's start).
Done moveTo(icalcomponent* entry, const ClockMoment& current, const ClockMoment& target,
            const QByteArray& summary) {
    // There are four cases, chosen by whether the current moment and the target have a time of
    // day.
    const bool allDay = isAllDay(entry);
    const int days = int(current.date.daysTo(target.date));
    if (current.time && target.time) {
        // Example: from 09:00 to 14:30 is 19800 seconds, plus the change of days.
        move(entry, days, current.time->secsTo(*target.time), allDay);
        return {};
    }
    if (!current.time && !target.time) {
        move(entry, days, 0, allDay);
        return {};
    }
    // Here exactly one side has a time. Only an all-day entry can switch, because its time of day
    // is held by its alarms.
    if (!allDay)
        return cannot(QStringLiteral("un événement à une heure précise ne peut pas devenir un jour entier"));
    move(entry, days, 0, allDay);
    if (target.time) {
        // A day without alarm gets one, at the time of the alert.
        icalcomponent_add_component(entry, displayAlarm(QTime(0, 0).secsTo(*target.time), summary));
        return {};
    }
    // The target is at the program's start, so every alarm except ACTION:NONE is removed and
    // freed. This leaves an all-day event without an alarm.
    for (icalcomponent* alarm : alarmsOf(entry)) {
        icalcomponent_remove_component(entry, alarm);
        icalcomponent_free(alarm);
    }
    return {};
}

// The repetition the alert has now: none, every week on the entry's day, every day.
void repeatAs(icalcomponent* entry, const AlertRecord& from, const AlertRecord& to) {
    const AlertSchedule before = AlertSchedule::of(from);
    const AlertSchedule after = AlertSchedule::of(to);
    const bool weekly = after.shape == AlertSchedule::Shape::Weekday;
    const bool daily = after.shape == AlertSchedule::Shape::EveryDay;
    const bool wasWeekly = before.shape == AlertSchedule::Shape::Weekday;
    const bool wasDaily = before.shape == AlertSchedule::Shape::EveryDay;
    // Counts as the same day unless the target is weekly and the earlier alert was not weekly or
    // fell on another day.
    const bool sameDay = !weekly || (wasWeekly && before.dayOfWeek == after.dayOfWeek);
    // When the repetition is unchanged, the existing rules are kept as they are, with all their
    // other parts.
    if (weekly == wasWeekly && daily == wasDaily && sameDay)
        return;
    // Otherwise every RRULE is removed and freed, and a new rule is written only for a weekly or
    // daily alert.
    for (icalproperty* rule : propertiesOf(entry, ICAL_RRULE_PROPERTY)) {
        icalcomponent_remove_property(entry, rule);
        icalproperty_free(rule);
    }
    if (!weekly && !daily)
        return;
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = daily ? ICAL_DAILY_RECURRENCE : ICAL_WEEKLY_RECURRENCE;
    rule.interval = 1;
    // moveTo has already moved the start, else the due time, onto the target weekday. That day
    // becomes the rule's BYDAY.
    if (weekly) {
        icalproperty* start = icalcomponent_get_first_property(entry, ICAL_DTSTART_PROPERTY);
        if (!start)
            start = icalcomponent_get_first_property(entry, ICAL_DUE_PROPERTY);
        const icaltimetype first = icalvalue_get_datetimedate(icalproperty_get_value(start));
        const int dayOfWeek = QDate(first.year, first.month, first.day).dayOfWeek();
        rule.by_day[0] = short(Weekdays[dayOfWeek - 1]);
        // ICAL_RECURRENCE_ARRAY_MAX ends libical's by_day list.
        rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    icalcomponent_add_property(entry, icalproperty_new_rrule(rule));
}

// Replaces the value of the first X property with this name, matched without regard to case, or
// appends a new one.
void setX(icalcomponent* entry, const char* name, const QByteArray& value) {
    for (icalproperty* property : propertiesOf(entry, ICAL_X_PROPERTY)) {
        if (qstricmp(icalproperty_get_x_name(property), name) == 0) {
            icalproperty_set_x(property, value.constData());
            return;
        }
    }
    icalproperty* added = icalproperty_new_x(value.constData());
    icalproperty_set_x_name(added, name);
    icalcomponent_add_property(entry, added);
}

bool hasX(icalcomponent* entry, const char* name) {
    for (icalproperty* property : propertiesOf(entry, ICAL_X_PROPERTY))
        if (qstricmp(icalproperty_get_x_name(property), name) == 0)
            return true;
    return false;
}

void setSummary(icalcomponent* entry, const QByteArray& old, const QByteArray& summary) {
    if (icalproperty* property = icalcomponent_get_first_property(entry, ICAL_SUMMARY_PROPERTY))
        icalproperty_set_summary(property, summary.constData());
    else
        icalcomponent_add_property(entry, icalproperty_new_summary(summary.constData()));
    // An alarm that said the summary says the new one.
    for (icalcomponent* alarm : alarmsOf(entry))
        if (icalproperty* description = icalcomponent_get_first_property(alarm, ICAL_DESCRIPTION_PROPERTY))
            if (QByteArray(icalproperty_get_description(description)) == old)
                icalproperty_set_description(description, summary.constData());
}

// DTSTAMP, LAST-MODIFIED and SEQUENCE are only updated when the entry has them, never added.
// SEQUENCE goes up only when the alert moved.
void stamp(icalcomponent* entry, const QDateTime& now, bool moved) {
    const icaltimetype utc =
        icaltime_from_timet_with_zone(now.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    if (icalproperty* dtstamp = icalcomponent_get_first_property(entry, ICAL_DTSTAMP_PROPERTY))
        icalproperty_set_dtstamp(dtstamp, utc);
    if (icalproperty* modified = icalcomponent_get_first_property(entry, ICAL_LASTMODIFIED_PROPERTY))
        icalproperty_set_lastmodified(modified, utc);
    // A new time is a new version of the event for those it was sent to.
    if (moved)
        if (icalproperty* sequence = icalcomponent_get_first_property(entry, ICAL_SEQUENCE_PROPERTY))
            icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);
}

QByteArray textOf(icalcomponent* calendar) {
    // The _r variant returns a buffer the caller owns. It is copied into the QByteArray and then
    // freed.
    char* text = icalcomponent_as_ical_string_r(calendar);
    const QByteArray result(text);
    icalmemory_free_buffer(text);
    return result;
}

// Only the date and time fields decide whether the entry moves. A new message alone does not move
// it.
bool sameSchedule(const AlertRecord& a, const AlertRecord& b) {
    return a.DateField == b.DateField && a.TimeField == b.TimeField;
}

} // namespace

Refusable<QByteArray> apply(const QByteArray& text, const AlertRecord& from, const AlertRecord& to,
                            std::optional<qint64> order, const QDateTime& now) {
    // The root owns the whole tree. `entry` is borrowed from it and stays valid until this
    // function returns.
    IcalComponentPtr root(icalparser_parse_string(text.constData()));
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return cannot(QStringLiteral("son texte n'est pas un calendrier"));
    // Events come before tasks, and only the first entry is patched. The read-back refuses a file
    // that holds more than one entry.
    icalcomponent* entry = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
    if (!entry)
        entry = icalcomponent_get_first_component(root.get(), ICAL_VTODO_COMPONENT);
    if (!entry)
        return cannot(QStringLiteral("elle n'a ni événement ni tâche"));

    // Both summaries are the alerts' displayed wording, so an alarm description can be compared
    // with the old one.
    const QByteArray oldSummary = RecordWording::displayed(RecordWording::of(from).summary).toUtf8();
    const QByteArray newSummary = RecordWording::displayed(RecordWording::of(to).summary).toUtf8();
    if (from.MessageField != to.MessageField)
        setSummary(entry, oldSummary, newSummary);
    const bool moved = !sameSchedule(from, to);
    if (moved) {
        // The first occurrence is read before anything moves. moveTo runs before repeatAs, because
        // repeatAs takes the weekday from the moved start.
        const Refusable<ClockMoment> current = firstOccurrence(entry);
        if (current.refused())
            return current.refusal();
        const Refusable<ClockMoment> target = targetOf(to, *current, isAllDay(entry));
        if (target.refused())
            return target.refusal();
        if (const Done done = moveTo(entry, *current, *target, newSummary); done.refused())
            return done.refusal();
        repeatAs(entry, from, to);
    }
    if (order)
        setX(entry, OrderProperty, QByteArray::number(*order));
    // The record property is refreshed only when it is already present. It then holds the base64
    // of the new record.
    if (hasX(entry, CalendarExport::RecordProperty))
        setX(entry, CalendarExport::RecordProperty, to.toBytes().toBase64());
    stamp(entry, now, moved);

    const QByteArray patched = textOf(root.get());
    // Read back as the import reads it: the entry must now stand for the alert exactly.
    const Refusable<CalendarImport::Plan> reading = CalendarImport::plan(patched);
    // Refused when the import refuses, finds a number of entries other than one, gives no standard
    // alert, or gives one that differs from `to`.
    if (reading.refused() || reading->entries.size() != 1 || !reading->entries.first().standard ||
        *reading->entries.first().standard != to)
        return cannot(QStringLiteral("relue, elle ne donne pas l'ilvane voulue"));
    return patched;
}

} // namespace EntryPatch
