#include "harness.h"

#include "store/ilvanesettings.h"
#include "platform/systeminfo.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The first start of a user who has never run the program.
class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void createsTheUsersProfileAndShowsIt() {
        IlvaneSandbox sandbox;
        QVERIFY(sandbox.isValid());
        const QString login = LinuxSystemInfo().userName();
        const QString profile =
            login.isEmpty() ? QStringLiteral("ilvanes.dvk") : login + QStringLiteral(".dvk");

        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox.appFolder() + profile), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.readFile(sandbox.appFolder() + profile), QByteArray("0\r\n"), 5000);
        QCOMPARE(sandbox.readSetting(IlvaneSettings::ProfilPath), profile);
        // The sample skins come along, so that the options' Skin page has something to offer.
        const QStringList samples =
            QDir(QStringLiteral(ILVANE_TEST_DATA "/../../resources/skins")).entryList({"*.drs"}, QDir::Files);
        QVERIFY(!samples.isEmpty());
        QCOMPARE(QDir(sandbox.appFolder() + QStringLiteral("skin")).entryList(QDir::Files), samples);

        QStringList mainWindows;
        QTRY_VERIFY_WITH_TIMEOUT(!(mainWindows = sandbox.windows(QStringLiteral("Ilvane Premium"))).isEmpty(),
                                 10000);
        const QString title = sandbox.windowTitle(mainWindows.first());
        QVERIFY2(title.startsWith(QStringLiteral("Dorvak   -     Ilvane Premium.      |  ")),
                 qPrintable(title));
        QVERIFY2(title.endsWith(QStringLiteral("  |  ") + profile), qPrintable(title));

        // The new user's empty list holds no alert: the program goes behind its icon in the tray.
        QVERIFY2(!sandbox.waitForTrayIcon(10000).isEmpty(), qPrintable(sandbox.output()));
        QVERIFY(sandbox.waitForNoWindow(QStringLiteral("Ilvane Premium"), 5000));
        IlvaneSandbox::screenshot(QStringLiteral("first-start-tray"));
        QVERIFY(sandbox.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestFirstStart)
#include "tst_firststart.moc"
