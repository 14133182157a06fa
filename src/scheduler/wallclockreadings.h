#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// The local wall clock as alerts read it. A reading is a local date and time with no offset from UTC
// attached, held as a QDateTime in UTC (a zone without transitions), so that readings order and count
// as the texts "dd/mm/yy" and "hh:nn:ss" do. When the clocks go back in autumn the same readings come a
// second time; when they go forward in spring a span of readings is never shown.
namespace WallClockReadings {

// The reading of this date and time.
QDateTime reading(const QDate& date, const QTime& time);

// The reading of the local clock at the beginning of the second that holds `instant`.
QDateTime secondOf(const QDateTime& instant);

// The first reading at or after `reading` that the local clock shows: itself, or, inside a span that the
// clocks going forward skip, the reading right after the span (02:30 on the spring night: 03:00:00).
QDateTime firstShownFrom(const QDateTime& reading);

// When the local clock, running on from `now`, first shows `reading`; or, when its offset from UTC
// changes before that, the instant of the change, where the readings jump and a plan is made afresh.
struct Arrival {
    QDateTime instant; // local time
    bool showsReading; // at `instant` the clock shows `reading` or a later one
};
Arrival arrivalOf(const QDateTime& reading, const QDateTime& now);

} // namespace WallClockReadings
