#include "scheduler/duerules.h"
#include "scheduler/scheduleindex.h"
#include "scheduler/wallclockreadings.h"

#include <QTest>

namespace {

// 25 December 2004 is a Saturday.
const QDate Saturday(2004, 12, 25);

AlertRecord record(const QString& date, const QString& time, const QString& message) {
    return AlertRecord::fromTexts(date, time, message);
}

// A profile of every kind of day and time, in an order unlike their times, with alerts sharing a minute.
QList<AlertRecord> mixedProfile() {
    return {
        record(QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Midi")),
        record(QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Noël")),
        record(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Au démarrage")),
        record(QStringLiteral("samedis"), QStringLiteral("08:30"), QStringLiteral("Marché")),
        record(QStringLiteral("dimanches"), QStringLiteral("08:29"), QStringLiteral("Pas aujourd'hui")),
        record(QStringLiteral("26/12/04"), QStringLiteral("07:00"), QStringLiteral("Demain")),
        record(QStringLiteral("jours"), QStringLiteral("25:00"), QStringLiteral("Heure impossible")),
        record(QStringLiteral("samedis"), QStringLiteral("00:00"), QStringLiteral("Au démarrage du samedi")),
        record(QString(), QStringLiteral("09:00"), QStringLiteral("Sans jour")),
        record(QStringLiteral("25/12/04"), QStringLiteral("23:59"), QStringLiteral("Lancer:/usr/bin/jeu")),
        record(QStringLiteral("jours"), QStringLiteral("08:30"), QStringLiteral("Jouer:/musique/a.mp3")),
        record(QStringLiteral("samedis"), QStringLiteral("12:00"), QStringLiteral("Lancer:{:Sleep:}"))};
}

QStringList messages(const QList<DueAlert>& alerts) {
    QStringList texts;
    for (const DueAlert& alert : alerts)
        texts << alert.record.MessageField.trimmed();
    return texts;
}

} // namespace

// The index must say what the due rules say, record by record, only faster.
class TestScheduleIndex : public QObject {
    Q_OBJECT
private slots:
    void findsWhatTheRulesFindAtEveryMinuteOfTheDay() {
        const QList<AlertRecord> profile = mixedProfile();
        const ScheduleIndex index(profile);
        QCOMPARE(index.size(), profile.size());
        for (int minute = 0; minute < 24 * 60; ++minute) {
            const QDateTime second(Saturday, QTime(minute / 60, minute % 60));
            QList<DueAlert> expected;
            for (const AlertRecord& r : profile)
                if (auto alert = DueRules::atSecond(r, second))
                    expected.append(*alert);
            QCOMPARE(index.dueAt(second), expected);
            QVERIFY(index.dueAt(second.addSecs(1)).isEmpty());
        }
        QCOMPARE(messages(index.dueAt(QDateTime(Saturday, QTime(8, 30)))),
                 (QStringList{QStringLiteral("Noël"), QStringLiteral("Marché"),
                              QStringLiteral("Jouer:/musique/a.mp3")}));
    }

    void nextDueSecondIsTheFirstMinuteWhoseAlertTheRulesFindDue() {
        const QList<AlertRecord> profile = mixedProfile();
        const ScheduleIndex index(profile);
        for (const QTime after : {QTime(0, 0), QTime(8, 29, 59), QTime(8, 30), QTime(8, 30, 1), QTime(12, 0),
                                  QTime(23, 58, 59), QTime(23, 59)}) {
            std::optional<QDateTime> expected;
            for (QDateTime s = QDateTime(Saturday, after).addSecs(1); s.date() == Saturday;
                 s = s.addSecs(1)) {
                if (s.time().second() != 0)
                    continue;
                bool due = false;
                for (const AlertRecord& r : profile)
                    due = due || DueRules::atSecond(r, s).has_value();
                if (due) {
                    expected = s;
                    break;
                }
            }
            QCOMPARE(index.nextDueSecond(QDateTime(Saturday, after)), expected);
        }
    }

    // A span of readings that the clock passes at once (the hour that spring skips) holds the alerts of
    // each of its seconds, in file order.
    void dueWithinASpanIsWhatTheRulesFindAtItsSecondsInFileOrder_data() {
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDateTime>("upTo");
        QTest::addColumn<QStringList>("due");
        const auto reading = [](const QDate& day, int h, int m, int s = 0) {
            return WallClockReadings::reading(day, QTime(h, m, s));
        };
        QTest::newRow("one second") << reading(Saturday, 8, 29, 59) << reading(Saturday, 8, 30)
                                    << QStringList{QStringLiteral("Noël"), QStringLiteral("Marché"),
                                                   QStringLiteral("Jouer:/musique/a.mp3")};
        QTest::newRow("the second after")
            << reading(Saturday, 8, 30) << reading(Saturday, 8, 30, 1) << QStringList();
        QTest::newRow("a morning") << reading(Saturday, 8, 0) << reading(Saturday, 12, 0)
                                   << QStringList{QStringLiteral("Midi"), QStringLiteral("Noël"),
                                                  QStringLiteral("Marché"),
                                                  QStringLiteral("Jouer:/musique/a.mp3"),
                                                  QStringLiteral("Lancer:{:Sleep:}")};
        QTest::newRow("across midnight")
            << reading(Saturday, 23, 0) << reading(Saturday.addDays(1), 8, 29, 30)
            << QStringList{QStringLiteral("Pas aujourd'hui"), QStringLiteral("Demain"),
                           QStringLiteral("Lancer:/usr/bin/jeu")};
    }

    void dueWithinASpanIsWhatTheRulesFindAtItsSecondsInFileOrder() {
        QFETCH(QDateTime, after);
        QFETCH(QDateTime, upTo);
        QFETCH(QStringList, due);
        const QList<AlertRecord> profile = mixedProfile();
        QList<DueAlert> expected;
        for (const AlertRecord& r : profile)
            for (QDateTime s = after.addSecs(1); s <= upTo; s = s.addSecs(1))
                if (auto alert = DueRules::atSecond(r, s))
                    expected.append(*alert);
        const QList<DueAlert> found = ScheduleIndex(profile).dueWithin(after, upTo);
        QCOMPARE(found, expected);
        QCOMPARE(messages(found), due);
    }
};

QTEST_GUILESS_MAIN(TestScheduleIndex)
#include "tst_scheduleindex.moc"
