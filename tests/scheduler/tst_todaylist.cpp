/*
 * Tests which alerts of a profile still count for the rest of today. The data-driven cases hand
 * TodayList::stillToCome one record, built from a date text and a time text, and a present moment
 * on 25 December 2004 at a varying time of day. The other tests write a profile, set the fake
 * clock, and compare what BuildTodayList returns. One of them writes raw bytes by hand and takes
 * as its reference the records ProfileFile::decode yields, filtered by stillToCome, so the list
 * must agree with the rule record by record. A profile that cannot be read must give an empty
 * list.
 */
#include "platform/fake/fakeplatform.h"
#include "scheduler/todaylist.h"
#include "store/blanks.h"
#include "store/profilefile.h"
#include "support/profilewrites.h"

#include <QTemporaryDir>
#include <QTest>

class TestTodayList : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the time of day of the present moment, the record's date and time texts, and
    // whether the record counts; the present date is always 25/12/04.
    void stillToCome_data() {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("counts");

        const QString today = QStringLiteral("25/12/04");
        // The present minute no longer counts even at its first second: only minutes strictly
        // after it do, so 14:31 counts at 14:30:59.
        QTest::newRow("the present minute") << QTime(14, 30, 0) << today << "14:30" << false;
        QTest::newRow("late in the present minute") << QTime(14, 30, 59) << today << "14:30" << false;
        QTest::newRow("the next minute") << QTime(14, 30, 59) << today << "14:31" << true;
        QTest::newRow("this morning, seen in the afternoon") << QTime(14, 30) << today << "09:00" << false;
        QTest::newRow("the last minute of the day") << QTime(23, 58, 59) << today << "23:59" << true;
        QTest::newRow("midnight, just after it") << QTime(0, 0, 30) << today << "00:00" << false;
        QTest::newRow("one minute past midnight") << QTime(0, 0, 30) << today << "00:01" << true;
        // Only a date written as this very day counts: Start, Tous, day names, jours, and other
        // days or years all give false.
        QTest::newRow("at start on this date") << QTime(8, 0) << today << "Start" << false;
        QTest::newRow("at every start") << QTime(8, 0) << "Tous"
                                        << "Start" << false;
        QTest::newRow("this weekday") << QTime(8, 0) << "samedis"
                                      << "09:00" << false;
        QTest::newRow("every day") << QTime(8, 0) << "jours"
                                   << "09:00" << false;
        QTest::newRow("tomorrow") << QTime(8, 0) << "26/12/04"
                                  << "09:00" << false;
        QTest::newRow("the same day a year later") << QTime(8, 0) << "25/12/05"
                                                   << "09:00" << false;
        // Blanks around both fields are ignored, so " 25/12/04 " with " 9:00" counts at 08:00.
        QTest::newRow("blanks around the fields") << QTime(8, 0) << " 25/12/04 "
                                                  << " 9:00" << true;
        // Times compare as texts: an hour written with one digit sorts after every two-digit hour.
        QTest::newRow("a one-digit hour") << QTime(14, 30) << today << "9:00" << true;
    }

    void stillToCome() {
        QFETCH(QTime, now);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(bool, counts);
        const AlertRecord record = AlertRecord::fromTexts(date, time, QStringLiteral("Rendez-vous"));
        QCOMPARE(TodayList::stillToCome(record, QDateTime(QDate(2004, 12, 25), now)), counts);
    }

    // The clock is at 14:30:20, so the 14:30 row is in the present minute and the Start row never
    // counts; 18:00 and then 14:31 remain, in file order and not sorted by time.
    void readsTheProfileAndKeepsTheFieldsAsStored() {
        QTemporaryDir dir;
        FakePlatform fake;
        fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(14, 30, 20)));
        const QString path = dir.filePath(QStringLiteral("Marie.dvk"));
        const QList<AlertRow> stored{
            {QStringLiteral("25/12/04"), QStringLiteral("14:30"), QStringLiteral("Passé")},
            {QStringLiteral("25/12/04"), QStringLiteral("18:00"), QStringLiteral("Dîner")},
            {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonjour")},
            {QStringLiteral("25/12/04"), QStringLiteral("14:31"), QStringLiteral("Appel")},
        };
        QVERIFY(ProfileWrites::rows(ProfileFile(fake.files, path), stored));

        const QList<AlertRecord> today = BuildTodayList(fake.files, path, fake.clock);

        QCOMPARE(today.size(), 2);
        QCOMPARE(today.at(0), AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("18:00"),
                                                     QStringLiteral("Dîner")));
        // Fields come back at their stored widths with their padding blanks, so the message is
        // trimmed before its text is compared.
        QCOMPARE(today.at(0).DateField.size(), AlertRecord::DateWidth);
        QCOMPARE(today.at(0).MessageField.size(), AlertRecord::MessageWidth);
        QCOMPARE(Blanks::trim(today.at(1).MessageField), QStringLiteral("Appel"));
    }

    // The file's records are looked at without decoding those of other days: what is found must be what
    // the rule finds in every decoded record, whatever blanks and bytes surround the date.
    void readsWhatTheRuleFindsInEveryRecord() {
        QTemporaryDir dir;
        FakePlatform fake;
        fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(14, 30, 20)));
        const QString path = dir.filePath(QStringLiteral("Marie.dvk"));
        // Each date text is nine bytes; "Dîner" becomes five bytes once its î is the single byte
        // 0xEE, so with 295 blanks the message part takes 300 bytes.
        QByteArray bytes = ProfileFile::headerRecord(9).toBytes();
        // A date cut short, one followed by x, another year, jours and a misplaced slash all fail
        // the rule.
        for (const QByteArray date :
             {"25/12/04 ", " 25/12/04", "  25/12/0", "25/12/04x", "25/12/05 ", "jours    ", "2512/04  "})
            bytes += date + QByteArray("18:00Dîner").replace("î", "\xEE") + QByteArray(300 - 5, ' ');
        // A record whose date is followed by a zero byte, then one cut short inside its time.
        bytes += QByteArray("25/12/04") + '\0' + "19:00" + QByteArray(300, ' ');
        bytes += QByteArray("25/12/04 16:");
        QVERIFY(fake.files.writeAtomically(path, bytes));

        // The reference filters every decoded record with the same rule, so any record the list
        // passes over wrongly shows up as a difference.
        QList<AlertRecord> expected;
        for (const AlertRecord& record : ProfileFile::decode(bytes).records)
            if (TodayList::stillToCome(record, fake.clock.now()))
                expected.append(record);
        QCOMPARE(expected.size(), 3); // the two dates between blanks, and the time cut short
        QCOMPARE(BuildTodayList(fake.files, path, fake.clock), expected);
    }

    void aProfileThatCannotBeReadHasNone() {
        QTemporaryDir dir;
        FakePlatform fake;
        // A folder in place of the file: it cannot be read, and that is no reason to stop leaving.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Marie.dvk")));
        // Nothing throws or stops: the unreadable path only yields an empty list.
        QVERIFY(BuildTodayList(fake.files, dir.filePath(QStringLiteral("Marie.dvk")), fake.clock).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTodayList)
#include "tst_todaylist.moc"
