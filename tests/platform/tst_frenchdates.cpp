/*
 * Checks the French date and time texts of FrenchDates against fixed dates. It covers long and
 * abbreviated dates with capitalised words, two-digit short dates and times, the plural weekday
 * word for each day, and capitalising words on their own.
 */
#include "platform/frenchdates.h"

#include <QTest>

class TestFrenchDates : public QObject {
    Q_OBJECT
private slots:
    void texts() {
        const QDate date(2002, 12, 13);
        QCOMPARE(FrenchDates::longDateCapitalised(date), QStringLiteral("Vendredi 13 Décembre 2002"));
        QCOMPARE(FrenchDates::longDateCapitalised(QDate(2003, 3, 1)), QStringLiteral("Samedi 1 Mars 2003"));
        // Day, month and year each take two digits with a leading zero, so 5 January 2003 gives
        // 05/01/03.
        QCOMPARE(FrenchDates::shortDate(QDate(2004, 12, 25)), QStringLiteral("25/12/04"));
        QCOMPARE(FrenchDates::shortDate(QDate(2003, 1, 5)), QStringLiteral("05/01/03"));
        QCOMPARE(FrenchDates::timeWithSeconds(QTime(8, 30, 0)), QStringLiteral("08:30:00"));
        QCOMPARE(FrenchDates::timeHoursMinutes(QTime(23, 5, 59)), QStringLiteral("23:05"));
        // Only minutes and seconds are kept, and the hour 14 is dropped.
        QCOMPARE(FrenchDates::minuteSecond(QTime(14, 30, 0)), QStringLiteral("30:00"));
        // The abbreviated form is checked only by its start and by the day and month, so its exact
        // punctuation is left open.
        QVERIFY(FrenchDates::abbreviatedDateCapitalised(date).startsWith(QStringLiteral("Ven")));
        QVERIFY(FrenchDates::abbreviatedDateCapitalised(date).contains(QStringLiteral(" 13 Déc")));
    }

    void weekdayWords_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("word");
        const QStringList words{"lundis",    "mardis",  "mercredis", "jeudis",
                                "vendredis", "samedis", "dimanches"};
        // Seven days counted from a Monday give one row per weekday, in the order of the list.
        for (int i = 0; i < 7; ++i) {
            const QDate date = QDate(2026, 12, 14).addDays(i); // a Monday
            QTest::newRow(qPrintable(words[i])) << date << words[i];
        }
    }
    void weekdayWords() {
        QFETCH(QDate, date);
        QFETCH(QString, word);
        QCOMPARE(FrenchDates::weekdayWord(date), word);
    }

    // Only the first letter of each word is raised and the rest lowered, so DÉCEMBRE becomes
    // Décembre, while digits and the double blank are kept.
    void capitaliseWords() {
        QCOMPARE(FrenchDates::capitaliseWords(QStringLiteral("vendredi 13 DÉCEMBRE  2002")),
                 QStringLiteral("Vendredi 13 Décembre  2002"));
    }
};

QTEST_GUILESS_MAIN(TestFrenchDates)
#include "tst_frenchdates.moc"
