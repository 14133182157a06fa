#include "platform/linuxdesktop.h"
#include "platform/themebell.h"

#include <QTest>

// The bell with no sound service to answer (no libcanberra driver reaches one): the X bell rings in its
// place, each time, and the call comes back at once rather than waiting for a sound.
class TestThemeBell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A driver that does not exist: libcanberra finds no sound service, whatever the machine has.
        qputenv("CANBERRA_DRIVER", "ilvane-test-none");
    }

    void withoutASoundServiceTheXBellRings() {
        int xBells = 0;
        ThemeBell bell([&] { ++xBells; });
        QVERIFY(!bell.ring());
        QCOMPARE(xBells, 1);
        // The service is asked again at the next bell: it may have started meanwhile.
        QVERIFY(!bell.ring());
        QCOMPARE(xBells, 2);
    }

    // The popup's beep goes through the bell and comes back.
    void thePopupsBeepReturns() {
        LinuxDesktop desktop;
        desktop.beep();
        desktop.beep();
    }
};

QTEST_MAIN(TestThemeBell)
#include "tst_themebell.moc"
