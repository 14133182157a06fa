/*
 * Tests how clock readings, a date and time as a wall clock shows them, map to instants across the
 * 2024 summer-time changes in Paris. initTestCase sets TZ and skips the whole test when the zone
 * data is not there. The paris helper builds an instant from a local time and its UTC offset,
 * which tells apart the two passes of the repeated autumn hour. The cases check that secondOf
 * ignores both the milliseconds and the pass, that firstShownFrom moves a skipped reading to
 * 03:00, and where arrivalOf wakes and whether the clock then shows the reading.
 */
#include "scheduler/wallclockreadings.h"

#include <QTest>

#include <ctime>

namespace {

const QDate Spring(2024, 3, 31);  // 02:00 winter time becomes 03:00 summer time
const QDate Autumn(2024, 10, 27); // 03:00 summer time becomes 02:00 winter time
// A date with no change of time.
const QDate November(2024, 11, 14);

// Paris local time given by its offset from UTC: 1 for winter time, 2 for summer time.
QDateTime paris(const QDate& day, int h, int m, int offsetHours, int s = 0, int ms = 0) {
    // The explicit offset picks the pass: on Autumn, 02:30 with offset 2 and 02:30 with offset 1
    // are instants an hour apart.
    return QDateTime(day, QTime(h, m, s, ms), Qt::OffsetFromUTC, offsetHours * 3600).toLocalTime();
}

QDateTime reading(const QDate& day, int h, int m, int s = 0) {
    return WallClockReadings::reading(day, QTime(h, m, s));
}

} // namespace

class TestWallClockReadings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // TZ must be set before tzset for local-time conversions to use Paris; 03:00 on Spring
        // must then be summer time, 7200 seconds ahead of UTC.
        qputenv("TZ", "Europe/Paris");
        ::tzset();
        if (QDateTime(Spring, QTime(3, 0)).offsetFromUtc() != 7200)
            QSKIP("The time zone Europe/Paris is not installed");
    }

    void readsBothPassesOfTheRepeatedHourAlike() {
        // 02:30 in summer time with 999 ms and 02:30 an hour later in winter time give the same
        // reading.
        QCOMPARE(WallClockReadings::secondOf(paris(Autumn, 2, 30, 2, 0, 999)), reading(Autumn, 2, 30));
        QCOMPARE(WallClockReadings::secondOf(paris(Autumn, 2, 30, 1)), reading(Autumn, 2, 30));
    }

    void firstShownFrom_data() {
        QTest::addColumn<QDateTime>("wanted");
        QTest::addColumn<QDateTime>("shown");
        QTest::newRow("an ordinary second") << reading(November, 8, 30) << reading(November, 8, 30);
        QTest::newRow("before the skipped hour") << reading(Spring, 1, 59, 59) << reading(Spring, 1, 59, 59);
        // Any reading from 02:00 to 02:59:59 on Spring is never shown; the first one shown after
        // it is 03:00.
        QTest::newRow("the skipped hour begins") << reading(Spring, 2, 0) << reading(Spring, 3, 0);
        QTest::newRow("inside the skipped hour") << reading(Spring, 2, 30) << reading(Spring, 3, 0);
        QTest::newRow("its last second") << reading(Spring, 2, 59, 59) << reading(Spring, 3, 0);
        QTest::newRow("after it") << reading(Spring, 3, 0) << reading(Spring, 3, 0);
        QTest::newRow("the repeated hour") << reading(Autumn, 2, 30) << reading(Autumn, 2, 30);
    }

    void firstShownFrom() {
        QFETCH(QDateTime, wanted);
        QFETCH(QDateTime, shown);
        QCOMPARE(WallClockReadings::firstShownFrom(wanted), shown);
    }

    // The wake for a reading comes when the clock shows it, or at a change of summer time on the way.
    void arrivalOf_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("wanted");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<bool>("showsReading");
        QTest::newRow("an ordinary day") << paris(November, 8, 29, 1, 50, 300) << reading(November, 8, 30)
                                         << paris(November, 8, 30, 1) << true;
        // 02:30 is skipped, so the wake comes at the change, 03:00 summer time, which counts as
        // showing the reading.
        QTest::newRow("a reading the spring change skips")
            << paris(Spring, 1, 50, 1) << reading(Spring, 2, 30) << paris(Spring, 3, 0, 2) << true;
        // The wake still stops at the change, without showing the later reading, so the caller has
        // to wait again.
        QTest::newRow("a reading beyond the spring change")
            << paris(Spring, 1, 50, 1) << reading(Spring, 3, 10) << paris(Spring, 3, 0, 2) << false;
        QTest::newRow("the repeated hour, first pass")
            << paris(Autumn, 2, 50, 2) << reading(Autumn, 2, 59) << paris(Autumn, 2, 59, 2) << true;
        // From the first pass, 03:00 lies beyond the fall back to 02:00 winter time; the wake
        // stops there without showing it.
        QTest::newRow("beyond the repeated hour, from its first pass")
            << paris(Autumn, 2, 50, 2) << reading(Autumn, 3, 0) << paris(Autumn, 2, 0, 1) << false;
        QTest::newRow("beyond the repeated hour, from its second pass")
            << paris(Autumn, 2, 10, 1) << reading(Autumn, 3, 0) << paris(Autumn, 3, 0, 1) << true;
    }

    void arrivalOf() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, wanted);
        QFETCH(QDateTime, instant);
        QFETCH(bool, showsReading);
        const WallClockReadings::Arrival arrival = WallClockReadings::arrivalOf(wanted, now);
        QCOMPARE(arrival.instant, instant);
        QCOMPARE(arrival.showsReading, showsReading);
    }
};

QTEST_GUILESS_MAIN(TestWallClockReadings)
#include "tst_wallclockreadings.moc"
