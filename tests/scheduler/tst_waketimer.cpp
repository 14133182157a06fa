#include "scheduler/waketimer.h"

#include <QElapsedTimer>
#include <QTest>

// The scheduler's real sleep: one call back per request, the last request replacing the ones before.
class TestWakeTimer : public QObject {
    Q_OBJECT
private slots:
    void callsBackOnceAfterItsTime() {
        PreciseWakeTimer timer;
        int calls = 0;
        timer.onTimeout = [&calls] {
            ++calls;
        };
        QElapsedTimer elapsed;
        elapsed.start();
        timer.startIn(50);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
        QVERIFY(elapsed.elapsed() >= 50);
        QTest::qWait(100);
        QCOMPARE(calls, 1);
    }

    void aNewRequestReplacesTheFormerOne() {
        PreciseWakeTimer timer;
        int calls = 0;
        timer.onTimeout = [&calls] {
            ++calls;
        };
        timer.startIn(20);
        timer.startIn(150);
        QTest::qWait(80);
        QCOMPARE(calls, 0);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    }

    void stopCancelsEvenAnExpiryNotYetHandled() {
        PreciseWakeTimer timer;
        int calls = 0;
        timer.onTimeout = [&calls] {
            ++calls;
        };
        timer.startIn(0);
        QTest::qSleep(20); // expired, but the event loop has not run
        timer.stop();
        QTest::qWait(100);
        QCOMPARE(calls, 0);
    }

    void canBeStartedAgainFromItsCallBack() {
        PreciseWakeTimer timer;
        int calls = 0;
        timer.onTimeout = [&] {
            if (++calls < 3)
                timer.startIn(0);
        };
        timer.startIn(0);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 3, 5000);
    }
};

QTEST_GUILESS_MAIN(TestWakeTimer)
#include "tst_waketimer.moc"
