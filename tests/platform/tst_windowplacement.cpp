#include "platform/windowplacement.h"

#include <QTest>

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void centredIn_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("whole screen") << QSize(780, 560) << QRect(0, 0, 1280, 800) << QPoint(250, 120);
        // A panel at the top and one at the left: the free area starts beside them.
        QTest::newRow("beside panels") << QSize(780, 560) << QRect(48, 32, 1232, 744) << QPoint(274, 124);
        QTest::newRow("second screen") << QSize(400, 300) << QRect(1920, 0, 1024, 768) << QPoint(2232, 234);
        // Larger than the area: the caption stays on the screen.
        QTest::newRow("too large") << QSize(900, 700) << QRect(0, 24, 800, 576) << QPoint(0, 24);
    }
    void centredIn() {
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        QFETCH(QPoint, topLeft);
        QCOMPARE(WindowPlacement::centredIn(size, area), topLeft);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
