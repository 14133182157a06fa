#pragma once

#include "scheduler/duealert.h"
#include "store/alertrecord.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// When an alert is due and how its popup is prepared. Schedules are compared as texts: the date field
// with today's date "dd/mm/yy", today's weekday word or "jours"; the time field followed by ":00" with
// the time "hh:nn:ss" of the second being evaluated.
namespace DueRules {

// The start rules, for a record read by the start-up at `now`.
std::optional<DueAlert> atStart(const AlertRecord& record, const QDateTime& now);
// Whether the start rules can find the record due on some day: its time is "Start" or "00:00". The
// start-up asks this first, so that the records of a large profile that never fire at start cost no
// reading of the clock.
bool canBeDueAtStart(const AlertRecord& record);
// The same told by the record's time field alone.
bool canBeDueAtStart(QStringView timeField);

// The rules of a running program, for the wall-clock second that begins at `second`. A timed alert is
// due during exactly one second of its days: its time with ":00".
std::optional<DueAlert> atSecond(const AlertRecord& record, const QDateTime& second);

// The minute of the day (0 to 1439) at whose first second the record can be due while the program
// runs, or -1 when its time field is no time ("Start", blanks, "25:00").
int dueMinute(const AlertRecord& record);
// The same reading of a five-character time field, the i-th character's code given by code(i): it serves
// the record's texts and the file's bytes alike.
template <typename Code> int dueMinuteOf(Code code) {
    const auto digit = [&code](int i) {
        const auto c = code(i);
        return c >= '0' && c <= '9' ? int(c - '0') : -1;
    };
    if (code(2) != ':')
        return -1;
    const int h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
    if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0)
        return -1;
    const int hours = h1 * 10 + h2, minutes = m1 * 10 + m2;
    if (hours > 23 || minutes > 59)
        return -1;
    return hours * 60 + minutes;
}

// Whether the record's day is the given date: its date, its weekday or every day. Together with
// dueMinute this says exactly when atSecond finds the record due.
bool dayMatches(const AlertRecord& record, const QDate& date);

// The texts that name one day in a date field: its date "dd/mm/yy", its weekday word and "jours". Built
// once for a day, it compares many records without formatting the date again for each.
class DayTexts {
public:
    explicit DayTexts(const QDate& date);
    // Whether a date field, without its trailing blanks, names this day.
    bool matches(const QString& dayField) const;

private:
    QString date_;
    QString weekday_;
};

// Whether the clock window comes up at this second: at every full hour, and at the clock minute of
// every hour ("30": every half hour).
bool clockDue(const QDateTime& second, const QString& clockMinute);

// The command that plays a media file with the desktop's default player: xdg-open "file". A double
// quote inside the path is doubled, so that the path stays one argument.
QString mediaPlayerCommand(const QString& path);

} // namespace DueRules
