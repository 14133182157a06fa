#include "scheduler/wallclockreadings.h"

namespace WallClockReadings {

namespace {

constexpr qint64 SecondsPerDay = 24 * 3600;

QDateTime localAtSecond(qint64 secondsSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(secondsSinceEpoch * 1000);
}

qint64 floorSeconds(qint64 ms) {
    return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

} // namespace

QDateTime reading(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

QDateTime secondOf(const QDateTime& instant) {
    const QDateTime local = instant.toLocalTime();
    const QTime time = local.time();
    return reading(local.date(), QTime(time.hour(), time.minute(), time.second()));
}

QDateTime firstShownFrom(const QDateTime& wanted) {
    const QDateTime local(wanted.date(), wanted.time(), Qt::LocalTime);
    if (local.isValid() && local.date() == wanted.date() && local.time() == wanted.time())
        return wanted;
    // Skipped: look among the seconds of a day either side, over which the readings only go forward, for
    // the first one that shows a later reading.
    const qint64 naive = floorSeconds(wanted.toMSecsSinceEpoch());
    qint64 before = naive - SecondsPerDay; // shows an earlier reading, whatever the offset
    qint64 after = naive + SecondsPerDay;  // shows a later one
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        if (secondOf(localAtSecond(middle)) < wanted)
            before = middle;
        else
            after = middle;
    }
    return secondOf(localAtSecond(after));
}

Arrival arrivalOf(const QDateTime& wanted, const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    const qint64 nowMs = local.toMSecsSinceEpoch();
    const qint64 ahead = qMax<qint64>(0, reading(local.date(), local.time()).msecsTo(wanted));
    const qint64 arrivalMs = nowMs + ahead;
    const int offset = local.offsetFromUtc();
    if (QDateTime::fromMSecsSinceEpoch(arrivalMs).offsetFromUtc() == offset)
        return {QDateTime::fromMSecsSinceEpoch(arrivalMs), true};
    // The offset changes on the way, at the beginning of a second: find that second.
    qint64 unchanged = floorSeconds(nowMs);
    qint64 changed = floorSeconds(arrivalMs);
    while (changed - unchanged > 1) {
        const qint64 middle = unchanged + (changed - unchanged) / 2;
        if (localAtSecond(middle).offsetFromUtc() == offset)
            unchanged = middle;
        else
            changed = middle;
    }
    const QDateTime change = localAtSecond(changed);
    return {change, secondOf(change) >= wanted};
}

} // namespace WallClockReadings
