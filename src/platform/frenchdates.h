#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The date and time texts of the interface, in French whatever the system's locale. Schedules are
// compared as these texts, so they are built in one place.
namespace FrenchDates {

// "dd/mm/yy", as stored in a record's date field: 25/12/04.
QString shortDate(const QDate& date);
// "hh:nn:ss", 24-hour: 08:30:00.
QString timeWithSeconds(const QTime& time);
// "hh:nn": 08:30.
QString timeHoursMinutes(const QTime& time);
// "nn:ss": 30:00.
QString minuteSecond(const QTime& time);
// The weekday word of the records: "lundis" ... "dimanches".
QString weekdayWord(const QDate& date);
// The seven weekday words from Monday to Sunday.
const QStringList& weekdayWords();
// "dddd d mmmm yyyy" with every word capitalised: Vendredi 13 Décembre 2002.
QString longDateCapitalised(const QDate& date);
// "ddd d mmm" with every word capitalised, for the tray's tooltip: Ven. 13 Déc.
QString abbreviatedDateCapitalised(const QDate& date);
// Lower-cases a text, then puts the first letter of every word in capitals.
QString capitaliseWords(const QString& text);

} // namespace FrenchDates
