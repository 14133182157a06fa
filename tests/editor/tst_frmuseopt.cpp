/*
 * Checks a small frameless notice with its design texts, font and size, a label the caller can
 * rewrite, and a close button. It also checks that it closes itself once its injected FakeClock
 * shows five seconds since it was shown. The test moves the clock by hand while the notice's own
 * timer ticks, so the close is checked against the clock, not a count of ticks.
 */
#include "editor/frmuseopt.h"
#include "platform/fake/fakeplatform.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The small notice that closes itself five seconds after it opened.
class TestFrmUseOpt : public QObject {
    Q_OBJECT

private slots:
    void itsDesignTexts() {
        FakeClock clock;
        FrmUseOpt notice(clock);
        QCOMPARE(notice.label()->text(),
                 QStringLiteral("Cette option n'est utilisable que sous Windows 9x et Me"));
        QCOMPARE(notice.label()->font().pointSizeF(), 14.25);
        QCOMPARE(notice.size(), QSize(321, 121));
        QVERIFY(notice.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(notice.findChild<QToolButton*>(QStringLiteral("cmdClose"))->toolTip(),
                 QStringLiteral("Fermer"));
    }

    void closesFiveSecondsAfterItOpened_data() {
        QTest::addColumn<int>("interval");
        // Both intervals must give the same five seconds, a tick every millisecond as much as one
        // every two seconds.
        QTest::newRow("design interval") << 1;
        QTest::newRow("inactivity notice") << 2000;
    }

    void closesFiveSecondsAfterItOpened() {
        QFETCH(int, interval);
        // Opening at 23:59:58 makes the five seconds end at 00:00:03 on the next day, so the
        // elapsed time must count across the change of date.
        FakeClock clock(QDateTime(QDate(2004, 12, 25), QTime(23, 59, 58)));
        FrmUseOpt notice(clock);
        notice.setTimerInterval(interval);
        notice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&notice));

        clock.advanceMs(4900);
        // Waiting one interval plus a margin lets the timer fire at least once at 4.9 seconds, so
        // any close before five seconds fails here.
        QTest::qWait(interval + 200); // at least one tick
        QVERIFY(notice.isVisible());

        clock.advanceMs(100); // five seconds, past midnight
        QTRY_VERIFY_WITH_TIMEOUT(!notice.isVisible(), interval + 2000);
    }

    void aCallerChangesTheText() {
        FakeClock clock;
        FrmUseOpt notice(clock);
        // The caller's \r\n line break must show in the label as a single \n.
        notice.setLabelText(QStringLiteral("première ligne\r\nseconde ligne"));
        notice.setLabelFontSize(10);
        notice.setLabelTop(30);
        QCOMPARE(notice.label()->text(), QStringLiteral("première ligne\nseconde ligne"));
        QCOMPARE(notice.label()->font().pointSizeF(), 10.0);
        QCOMPARE(notice.label()->y(), 30);
    }

    void theClosePicture() {
        FakeClock clock;
        FrmUseOpt notice(clock);
        notice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&notice));
        QTest::mouseClick(notice.findChild<QToolButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
        QVERIFY(!notice.isVisible());
    }
};

QTEST_MAIN(TestFrmUseOpt)
#include "tst_frmuseopt.moc"
