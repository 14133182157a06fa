/*
 * Checks that ScheduleIndex gives the same answers as DueRules applied to each record: what is due
 * at a second, the next due second, the alerts due within a span, and an index carried over to a
 * new reading of the file. The fixtures are profiles that mix daily, weekday, dated, start-up and
 * unusable records, in an order unlike their times. Each test works out the expected answer by
 * brute force, calling DueRules::atSecond over seconds, and compares it with the index. The
 * followedTo tests compare the summary from whatItTells for an index carried over from old bytes
 * with one built fresh from the new bytes.
 */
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

// The bytes of a profile file holding the records, under a header counting `count` of them (all by default).
QByteArray fileOf(const QList<AlertRecord>& records, int count = -1) {
    // A negative count uses the number of records, so the header matches them. A given count lets
    // a test write a header that disagrees with the records after it.
    QByteArray bytes = ProfileFile::headerRecord(count < 0 ? int(records.size()) : count).toBytes();
    for (const AlertRecord& r : records)
        bytes += r.toBytes();
    return bytes;
}

// A week of alerts on the days around Saturday, several in one minute.
QList<AlertRecord> weekProfile() {
    return {
        record(QStringLiteral("jours"), QStringLiteral("07:00"), QStringLiteral("Réveil")),
        record(QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Noël")),
        record(QStringLiteral("lundis"), QStringLiteral("08:30"), QStringLiteral("Réunion")),
        record(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Au démarrage")),
        record(QStringLiteral("27/12/04"), QStringLiteral("18:00"), QStringLiteral("Lancer:/usr/bin/jeu")),
        record(QStringLiteral("jours"), QStringLiteral("08:30"), QStringLiteral("Café")),
        record(QStringLiteral("mercredis"), QStringLiteral("12:15"), QStringLiteral("Piscine"))};
}

// Everything the index tells over a week from Saturday: how many alerts, what falls due at which
// second, and the next second to wake for at a few moments.
QStringList whatItTells(const ScheduleIndex& index) {
    // The size comes first, so two indexes with the same occurrences but a different number of
    // alerts still differ.
    QStringList told{QString::number(index.size())};
    // This is Friday 23:59, one minute before Saturday, so Saturday's midnight minute falls inside
    // the seven-day window whether or not the start itself counts.
    const QDateTime start(Saturday.addDays(-1), QTime(23, 59));
    for (const ScheduleIndex::Occurrence& o : index.occurrencesWithin(start, start.addDays(7)))
        told << o.second.toString(Qt::ISODate) + QLatin1Char(' ') + o.alert.record.MessageField.trimmed();
    // Samples nextDueSecond at four times on each of seven days, 28 answers in all, with "-" where
    // no second is given.
    for (int day = 0; day < 7; ++day)
        for (const QTime at : {QTime(0, 0), QTime(8, 0), QTime(8, 30), QTime(12, 0)}) {
            const auto next = index.nextDueSecond(QDateTime(Saturday.addDays(day), at));
            told << (next ? next->toString(Qt::ISODate) : QStringLiteral("-"));
        }
    return told;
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
        // Records that never fall due, like the 25:00 hour or the empty day, are still counted, so
        // the size equals the number of records.
        QCOMPARE(index.size(), profile.size());
        for (int minute = 0; minute < 24 * 60; ++minute) {
            const QDateTime second(Saturday, QTime(minute / 60, minute % 60));
            QList<DueAlert> expected;
            for (const AlertRecord& r : profile)
                if (auto alert = DueRules::atSecond(r, second))
                    expected.append(*alert);
            // The expected list follows profile order, so the index must return alerts due in the
            // same second in file order.
            QCOMPARE(index.dueAt(second), expected);
            QVERIFY(index.dueAt(second.addSecs(1)).isEmpty());
        }
        // At 08:30 three records match: the dated one, the Saturday one and the daily one. The
        // Sunday 08:29 record does not match.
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
            // Brute force over the seconds strictly after `after` to the end of Saturday, whole
            // minutes only. It stops at the first minute where any record is due. After 08:30 it
            // finds 12:00, since the current second is excluded. After 23:59 it finds nothing, so
            // the index must not look past the end of that day.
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
        // The span excludes `after` and includes `upTo`. From 08:29:59 to 08:30 it holds only the
        // 08:30 second and its three alerts.
        QTest::newRow("one second") << reading(Saturday, 8, 29, 59) << reading(Saturday, 8, 30)
                                    << QStringList{QStringLiteral("Noël"), QStringLiteral("Marché"),
                                                   QStringLiteral("Jouer:/musique/a.mp3")};
        QTest::newRow("the second after")
            << reading(Saturday, 8, 30) << reading(Saturday, 8, 30, 1) << QStringList();
        // Midi at 12:00 comes before the 08:30 alerts because it is first in the file. The order
        // is by record, not by time.
        QTest::newRow("a morning") << reading(Saturday, 8, 0) << reading(Saturday, 12, 0)
                                   << QStringList{QStringLiteral("Midi"), QStringLiteral("Noël"),
                                                  QStringLiteral("Marché"),
                                                  QStringLiteral("Jouer:/musique/a.mp3"),
                                                  QStringLiteral("Lancer:{:Sleep:}")};
        // Covers Saturday 23:00 to Sunday 08:29:30. The dated 23:59 alert, Sunday's 07:00 and
        // Sunday's 08:29 are due, listed in file order. The Saturday 00:00 record is not due on
        // Sunday.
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
        QList<QDateTime> expectedSeconds;
        // Records in the outer loop and seconds in the inner one: the expected list is in file
        // order, with each record's seconds in time order.
        for (const AlertRecord& r : profile)
            for (QDateTime s = after.addSecs(1); s <= upTo; s = s.addSecs(1))
                if (auto alert = DueRules::atSecond(r, s)) {
                    expected.append(*alert);
                    expectedSeconds.append(s);
                }
        QList<DueAlert> found;
        QList<QDateTime> seconds;
        // Both alerts and seconds are compared, so a correct alert at the wrong second still
        // fails.
        for (const ScheduleIndex::Occurrence& o : ScheduleIndex(profile).dueWithin(after, upTo)) {
            found.append(o.alert);
            seconds.append(o.second);
        }
        QCOMPARE(found, expected);
        QCOMPARE(seconds, expectedSeconds);
        // This checks the brute force itself against the hand-written list in the row.
        QCOMPARE(messages(found), due);
    }

    // A new reading of the file is indexed from the previous index, only the alerts from the first changed
    // byte on looked at again: it must tell exactly what an index of the new bytes alone tells.
    void aNewReadingToldAsAFreshIndexWould_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QList<AlertRecord> week = weekProfile();
        const QByteArray file = fileOf(week);
        const AlertRecord added =
            record(QStringLiteral("jours"), QStringLiteral("08:30"), QStringLiteral("Ajout"));
        QList<AlertRecord> appended = week;
        appended.append(added);
        QList<AlertRecord> firstChanged = week;
        firstChanged[0] =
            record(QStringLiteral("jours"), QStringLiteral("06:45"), QStringLiteral("Plus tôt"));
        QList<AlertRecord> lastTimeChanged = week;
        // Moves the last alert, the Wednesday 12:15 one, to 08:30. Only the final record's bytes
        // change.
        lastTimeChanged.last().setTime(QStringLiteral("08:30"));
        QList<AlertRecord> removed = week;
        removed.removeAt(1);
        // A save keeps the old bytes after the new, shorter list.
        const QByteArray deleted = fileOf(removed) + file.mid(fileOf(removed).size());
        QList<AlertRecord> moved = week;
        // Moves the sixth alert to the front, which shifts the bytes of every record up to its old
        // place.
        moved.move(5, 0);
        const int size = AlertRecord::Size;
        QByteArray lastDayEmptied = fileOf(week);
        // The header takes one record's width, so offset 7 * size starts the seventh and last
        // alert. Its date field, at the start of the record, is overwritten with spaces.
        lastDayEmptied.replace(7 * size, AlertRecord::DateWidth, QByteArray(AlertRecord::DateWidth, ' '));

        QTest::newRow("unchanged") << file << file;
        QTest::newRow("an alert appended") << file << fileOf(appended);
        // The header counts seven while eight records follow.
        QTest::newRow("appended with the old header") << file << fileOf(appended, int(week.size()));
        QTest::newRow("the header counting one more over the old bytes")
            << file << fileOf(week, int(week.size()) + 1);
        QTest::newRow("the first alert saved") << file << fileOf(firstChanged);
        QTest::newRow("the last alert's time saved") << file << fileOf(lastTimeChanged);
        QTest::newRow("an alert deleted") << file << deleted;
        QTest::newRow("a sort") << file << fileOf(moved);
        QTest::newRow("the last alert's day emptied") << file << lastDayEmptied;
        QTest::newRow("the header counting fewer") << file << fileOf(week, 3);
        // The header's first byte becomes a NUL, and the records stay as they were.
        QTest::newRow("the header emptied") << file << QByteArray(1, '\0') + file.mid(1);
        QTest::newRow("an empty file") << file << QByteArray("0\r\n");
        QTest::newRow("from an empty file") << QByteArray("0\r\n") << file;
        // Both cuts end partway through the last alert, leaving that record incomplete.
        QTest::newRow("cut inside the last alert's time") << file << file.left(7 * size + 11);
        QTest::newRow("cut inside the last alert's message") << file << file.left(7 * size + 40);
        QTest::newRow("the cut alert written whole") << file.left(7 * size + 11) << file;
        QTest::newRow("the cut alert's message written whole") << file.left(7 * size + 40) << file;
        // Six records' width holds the header and the first five alerts. The new file adds the
        // rest and one more alert.
        QTest::newRow("cut at an alert's end, then appended") << file.left(6 * size) << fileOf(appended);
        QTest::newRow("shorter than a header") << file << file.left(100);
        QTest::newRow("from shorter than a header") << file.left(100) << fileOf(appended);
    }

    void aNewReadingToldAsAFreshIndexWould() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // `previous` is const, so followedTo must build and return a new index rather than change
        // this one.
        const ScheduleIndex previous(ProfileBytes::of(before));
        const ScheduleIndex followed = previous.followedTo(ProfileBytes::of(after));
        QCOMPARE(whatItTells(followed), whatItTells(ScheduleIndex(ProfileBytes::of(after))));
        // The previous index is left as it was.
        QCOMPARE(whatItTells(previous), whatItTells(ScheduleIndex(ProfileBytes::of(before))));
    }

    // The bytes of a file give the index that its decoded records give.
    void aFileIndexedAsItsRecords() {
        const QByteArray file = fileOf(weekProfile());
        // Indexing the bytes directly must give the same answers as decoding the file first and
        // indexing the records.
        QCOMPARE(whatItTells(ScheduleIndex(ProfileBytes::of(file))),
                 whatItTells(ScheduleIndex(ProfileFile::decode(file).records)));
        // This guards against both sides being equally empty. The size plus 28 sampled answers
        // make 29, so more than 30 means at least two occurrences were found.
        QVERIFY(whatItTells(ScheduleIndex(ProfileBytes::of(file))).size() > 30);
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestScheduleIndex)
#include "tst_scheduleindex.moc"
