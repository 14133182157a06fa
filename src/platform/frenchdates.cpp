/*
 * Builds the interface's French date and time texts in one place. Numeric patterns go straight
 * through QDate and QTime toString. The long and abbreviated dates go through one shared French
 * locale and then through capitaliseWords, so the system's locale never changes them.
 */
#include "platform/frenchdates.h"

#include <QLocale>
#include <QStringList>

namespace FrenchDates {

namespace {
// A function-local static is built once, on first use. Every later call returns that same locale.
const QLocale& french() {
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}
} // namespace

QString shortDate(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yy"));
}

QString timeWithSeconds(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString timeHoursMinutes(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm"));
}

QString minuteSecond(const QTime& time) {
    return time.toString(QStringLiteral("mm:ss"));
}

const QStringList& weekdayWords() {
    static const QStringList words{QStringLiteral("lundis"),    QStringLiteral("mardis"),
                                   QStringLiteral("mercredis"), QStringLiteral("jeudis"),
                                   QStringLiteral("vendredis"), QStringLiteral("samedis"),
                                   QStringLiteral("dimanches")};
    return words;
}

QString weekdayWord(const QDate& date) {
    const int day = date.dayOfWeek(); // 1 = Monday
    // dayOfWeek gives 0 for an invalid date, and that yields an empty string. A Friday gives 5,
    // which picks index 4, "vendredis".
    return day >= 1 && day <= 7 ? weekdayWords().at(day - 1) : QString();
}

QString capitaliseWords(const QString& text) {
    QString result = text.toLower();
    bool atWordStart = true;
    // Only whitespace starts a new word, so punctuation does not. "ven. 13 déc." becomes "Ven. 13
    // Déc.", and digits pass unchanged while still closing the word start.
    for (QChar& c : result) {
        if (c.isSpace()) {
            atWordStart = true;
        } else if (atWordStart) {
            c = c.toUpper();
            atWordStart = false;
        }
    }
    return result;
}

QString longDateCapitalised(const QDate& date) {
    return capitaliseWords(french().toString(date, QStringLiteral("dddd d MMMM yyyy")));
}

QString abbreviatedDateCapitalised(const QDate& date) {
    return capitaliseWords(french().toString(date, QStringLiteral("ddd d MMM")));
}

} // namespace FrenchDates
