#include "scheduler/waketimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// The real sleep of the scheduler and of the windows' waits: one call back per request, the last request
// replacing the ones before; active exactly while a request waits.
class TestWakeTimer : public QObject {
    Q_OBJECT
private slots:
    void callsBackOnceAfterItsTime() {
        PreciseWakeTimer timer;
        QSignalSpy calls(&timer, &WakeTimer::timeout);
        QElapsedTimer elapsed;
        elapsed.start();
        timer.startIn(50);
        QVERIFY(timer.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 1, 5000);
        QVERIFY(elapsed.elapsed() >= 50);
        QVERIFY(!timer.isActive());
        QTest::qWait(100);
        QCOMPARE(calls.size(), 1);
    }

    void aNewRequestReplacesTheFormerOne() {
        PreciseWakeTimer timer;
        QSignalSpy calls(&timer, &WakeTimer::timeout);
        timer.startIn(20);
        timer.startIn(150);
        QTest::qWait(80);
        QCOMPARE(calls.size(), 0);
        QVERIFY(timer.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 1, 5000);
    }

    void stopCancelsEvenAnExpiryNotYetHandled() {
        PreciseWakeTimer timer;
        QSignalSpy calls(&timer, &WakeTimer::timeout);
        timer.startIn(0);
        QTest::qSleep(20); // expired, but the event loop has not run
        timer.stop();
        QVERIFY(!timer.isActive());
        QTest::qWait(100);
        QCOMPARE(calls.size(), 0);
    }

    void canBeStartedAgainFromItsCallBack() {
        PreciseWakeTimer timer;
        int calls = 0;
        bool inactiveInCallBack = true;
        connect(&timer, &WakeTimer::timeout, this, [&] {
            inactiveInCallBack = inactiveInCallBack && !timer.isActive();
            if (++calls < 3)
                timer.startIn(0);
        });
        timer.startIn(0);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 3, 5000);
        QVERIFY(inactiveInCallBack);
        QVERIFY(!timer.isActive());
    }
};

QTEST_GUILESS_MAIN(TestWakeTimer)
#include "tst_waketimer.moc"
