#pragma once

#include "store/alertrow.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The orders of the alert list's column sort.
namespace ListSortOrder {

enum class Kind { Text, Date };

// "YYMMDD": the two-digit year, month and day. Only the two-digit year counts, so 1999 sorts after 2003.
QString dateKey(const QDate& date);
// The key of the rows above the first date row: the zero date, 30/12/1899.
inline const QString ZeroDateKey = QStringLiteral("991230");

// A row's date text read as a date "dd/mm/yy" (one- or two-digit day and month, blanks around ignored);
// nothing for "Tous", a weekday word or an impossible date such as 31/02/04.
std::optional<QDate> readDate(const QString& text);

// The keys of a date sort, row by row: a row whose text is not a date takes the key of the nearest date
// row above it, or the zero date's key when there is none.
QStringList dateKeys(const QList<AlertRow>& rows);

// The new order of the rows (indexes into `rows`) for a sort by the 1-based column: 1 the date, 2 the
// time, 3 the message. Texts compare as a French reader expects (letter case and accents count after the
// letters themselves); rows with equal keys keep their present order in both directions.
QList<int> order(const QList<AlertRow>& rows, int column, Kind kind, bool ascending);

} // namespace ListSortOrder
