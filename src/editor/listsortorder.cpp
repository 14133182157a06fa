/*
 * Computes a new row order for the alert list's column sort. A date sort builds "yyMMdd" keys, and
 * a row without a readable date carries down the key of the last date row above it. Other sorts
 * use the column's raw text. order() compares the keys with a French, case-insensitive collator in
 * a stable sort over the row indexes.
 */
#include "editor/listsortorder.h"

#include "store/blanks.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace ListSortOrder {

QString dateKey(const QDate& date) {
    // For example, 7 March 2004 gives "040307".
    return date.toString(QStringLiteral("yyMMdd"));
}

std::optional<QDate> readDate(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(Blanks::trim(text));
    if (!match.hasMatch())
        return std::nullopt;
    const int twoDigitYear = match.captured(3).toInt();
    // Two-digit years up to 29 are in this century, the others in the last one.
    const int year = twoDigitYear < 30 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
    // QDate rejects impossible days, such as 31/02/04, as invalid.
    const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QStringList dateKeys(const QList<AlertRow>& rows) {
    QStringList keys;
    keys.reserve(rows.size());
    // The key carries over from row to row. For example, rows "Tous", "05/01/04" and "lundi" get
    // 991230, 040105 and 040105.
    QString key = ZeroDateKey;
    for (const AlertRow& row : rows) {
        if (const auto date = readDate(row.date))
            key = dateKey(*date);
        keys.append(key);
    }
    return keys;
}

namespace {

QStringList columnTexts(const QList<AlertRow>& rows, int column) {
    QStringList texts;
    texts.reserve(rows.size());
    for (const AlertRow& row : rows)
        texts.append(column == 1 ? row.date : column == 2 ? row.time : row.message);
    return texts;
}

} // namespace

QList<int> order(const QList<AlertRow>& rows, int column, Kind kind, bool ascending) {
    const QStringList keys = kind == Kind::Date ? dateKeys(rows) : columnTexts(rows, column);
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    QList<int> indexes(rows.size());
    // Descending flips the comparison instead of reversing the result, so rows with equal keys
    // keep their present order in both directions.
    std::iota(indexes.begin(), indexes.end(), 0);
    std::stable_sort(indexes.begin(), indexes.end(), [&](int a, int b) {
        const int comparison = collator.compare(keys.at(a), keys.at(b));
        return ascending ? comparison < 0 : comparison > 0;
    });
    return indexes;
}

} // namespace ListSortOrder
