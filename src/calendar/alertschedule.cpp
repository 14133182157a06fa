/*
 * Reads a record's date and time fields into an AlertSchedule. Parsing accepts only the exact
 * "dd/mm/yy" and "hh:mm" layouts in ASCII digits. of() tries a date first, then a weekday word or
 * "jours", each of which needs a valid time.
 */
#include "calendar/alertschedule.h"

#include "platform/frenchdates.h"
#include "store/blanks.h"

namespace {

bool twoDigitsAt(const QString& text, int at) {
    // isDigit also accepts non-ASCII decimal digits, so the < 0x80 test keeps only 0 to 9. Callers
    // check the length first, so at + 1 is always in range.
    return text[at].isDigit() && text[at].unicode() < 0x80 && text[at + 1].isDigit() &&
           text[at + 1].unicode() < 0x80;
}

int numberAt(const QString& text, int at) {
    return text.mid(at, 2).toInt();
}

} // namespace

QDate AlertSchedule::dateOfText(const QString& text) {
    if (text.size() != 8 || text[2] != QLatin1Char('/') || text[5] != QLatin1Char('/') ||
        !twoDigitsAt(text, 0) || !twoDigitsAt(text, 3) || !twoDigitsAt(text, 6))
        return {};
    // An impossible day still passes the layout check: "31/02/04" gives QDate(2004, 2, 31), which
    // is invalid.
    return QDate(2000 + numberAt(text, 6), numberAt(text, 3), numberAt(text, 0));
}

QTime AlertSchedule::timeOfText(const QString& text) {
    if (text.size() != 5 || text[2] != QLatin1Char(':') || !twoDigitsAt(text, 0) || !twoDigitsAt(text, 3))
        return {};
    return QTime(numberAt(text, 0), numberAt(text, 3));
}

AlertSchedule AlertSchedule::of(const AlertRecord& record) {
    const QString day = Blanks::trimEnd(record.DateField);
    const QString timeText = Blanks::trimEnd(record.TimeField);
    const QTime time = timeOfText(timeText);
    AlertSchedule schedule;

    // With a valid date but a time neither valid nor "Start", the shape stays Other while date is
    // set.
    if (const QDate date = dateOfText(day); date.isValid()) {
        schedule.date = date;
        if (time.isValid()) {
            schedule.shape = Shape::DateAndTime;
            schedule.time = time;
        } else if (timeText == QStringLiteral("Start")) {
            schedule.shape = Shape::DateAtStart;
        }
        return schedule;
    }
    if (!time.isValid())
        return schedule;
    const qsizetype weekday = FrenchDates::weekdayWords().indexOf(day);
    if (weekday >= 0) {
        schedule.shape = Shape::Weekday;
        // The 0-based index becomes the 1 to 7 range of dayOfWeek.
        schedule.dayOfWeek = int(weekday) + 1;
        schedule.time = time;
    } else if (day == QStringLiteral("jours")) {
        schedule.shape = Shape::EveryDay;
        schedule.time = time;
    }
    return schedule;
}
