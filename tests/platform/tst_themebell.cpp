#include "platform/linuxdesktop.h"
#include "platform/themebell.h"

#include <QFile>
#include <QTest>

namespace {

// Whether libcanberra is mapped into this process, whoever loaded it.
bool canberraLoaded() {
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("libcanberra");
}

} // namespace

// The bell with no sound service to answer (no libcanberra driver reaches one): the X bell rings in its
// place, each time, and the call comes back at once rather than waiting for a sound.
class TestThemeBell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A driver that does not exist: libcanberra finds no sound service, whatever the machine has.
        qputenv("CANBERRA_DRIVER", "ilvane-test-none");
        // Nothing of this process links libcanberra: the program starts without it.
        QVERIFY(!canberraLoaded());
    }

    // First of the functions: the ones below load the library for good. A bell made ready ahead of an
    // alert loads it without ringing.
    void theLibraryIsLoadedAtTheFirstBellOrWhenABellIsPrepared() {
        int xBells = 0;
        LinuxDesktop desktop;
        ThemeBell bell([&] { ++xBells; });
        QVERIFY(!canberraLoaded());
        bell.prepare();
        QVERIFY(canberraLoaded());
        QCOMPARE(xBells, 0);
        QVERIFY(!bell.ring());
        QCOMPARE(xBells, 1);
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

    // A machine without libcanberra, or with a library that is not it: the X bell rings, each time, and
    // nothing is said.
    void withoutTheLibraryTheXBellRings_data() {
        QTest::addColumn<QString>("library");
        QTest::newRow("not installed") << "libilvane-test-missing.so.0";
        QTest::newRow("without the functions") << "libc.so.6";
    }
    void withoutTheLibraryTheXBellRings() {
        QFETCH(QString, library);
        QTest::failOnWarning(QRegularExpression(".*"));
        int xBells = 0;
        ThemeBell bell([&] { ++xBells; }, library.toStdString());
        QVERIFY(!bell.ring());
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
