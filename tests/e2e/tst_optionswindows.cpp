/*
 * Drives the running program's options, help and about windows through xdotool clicks at fixed
 * points, checking the settings it stores and taking a screenshot of each page. All slots share
 * one sandbox that initTestCase fills with two profiles and the sample skins, starts, and whose
 * main window it moves to the screen's corner. The slots run in declaration order on that same
 * program, so each starts from the state the previous one left, and each reopens the options panel
 * itself before clicking inside it.
 */
#include "harness.h"

#include "store/ilvanesettings.h"
#include "platform/systeminfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// The options panel, the help and the about windows of the running program: each page shown (and kept
// as a screenshot), OK writing the autostart entry, a profile associated, a skin applied.
class TestOptionsWindows : public QObject {
    Q_OBJECT

    IlvaneSandbox sandbox;
    QString mainWindow;
    QString profile; // the user's own profile, in use at start

    // Places inside the main window (780 x 560, laid out the same way on every run).
    void clickAt(const QString& window, int x, int y) {
        // Moves the pointer to a point relative to the given window, then clicks button 1; the 300
        // ms pause lets the program react before the next click or screenshot.
        IlvaneSandbox::xdotool(
            {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
        QTest::qWait(300);
    }
    void clickMain(int x, int y) { clickAt(mainWindow, x, y); }
    enum Tab { Dem, DorClock, Skin, Profils };
    // Tabs sit 119 px apart from x 77, in enum order: Skin (2) is at 77 + 2 × 119 = 315, y 100.
    void clickTab(Tab tab) { clickMain(77 + 119 * tab, 100); }
    void openOptions() { clickMain(47, 20); }

    // The program's visible windows whose title matches, both conditions required.
    QStringList visible(const QString& title) {
        // With --all, xdotool keeps only windows matching both the sandbox's process id and the
        // title, so popups from any other program are not counted.
        return IlvaneSandbox::xdotool({"search", "--all", "--onlyvisible", "--pid",
                                       QString::number(sandbox.process().processId()), "--name", title})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString waitForWindow(const QString& title) {
        QStringList found;
        // Polls up to 100 times with 50 ms pauses, about five seconds; on timeout it returns an
        // empty string, which callers check.
        for (int i = 0; i < 100 && (found = visible(title)).isEmpty(); ++i)
            QTest::qWait(50);
        return found.value(0);
    }
    bool waitForNoWindow(const QString& title) {
        // Same five-second budget; false means a window with that title was still visible at the
        // end.
        for (int i = 0; i < 100; ++i) {
            if (visible(title).isEmpty())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private slots:
    void initTestCase() {
        QVERIFY(sandbox.isValid());
        const QString login = LinuxSystemInfo().userName();
        // Without a login name the profile falls back to a fixed name, so later slots still have a
        // user's profile listed ahead of Travail.dvk.
        profile = login.isEmpty() ? QStringLiteral("ilvanes.dvk") : login + QStringLiteral(".dvk");
        sandbox.writeProfile(profile, {{"01/01/04", "10:00", "Appeler le dentiste"}});
        sandbox.writeProfile("Travail.dvk",
                             {{"lundis", "09:00", "Réunion d'équipe"}, {"Tous", "Start", "Bonjour"}});
        // The concatenation has no separator, so appFolder() must end with one; the same holds for
        // the skin copies below.
        QDir().mkpath(sandbox.appFolder() + "skin");
        const QDir samples(QStringLiteral(ILVANE_TEST_DATA "/../../resources/skins"));
        // QFile::copy fails if the target already exists, so each sample skin is verified to
        // arrive exactly once.
        for (const QString& skin : samples.entryList({"*.drs"}, QDir::Files))
            QVERIFY(QFile::copy(samples.filePath(skin), sandbox.appFolder() + "skin/" + skin));

        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        mainWindow = sandbox.bringMainWindowUp(15000);
        QVERIFY2(!mainWindow.isEmpty(), qPrintable(sandbox.output()));
        // Placing the main window at 0,0 keeps the fixed click points and the screenshots on the
        // same screen area on every run.
        IlvaneSandbox::xdotool({"windowmove", mainWindow, "0", "0"});
        QTest::qWait(500);
    }

    void thePagesAreShownAndOkWritesTheAutostartEntry() {
        openOptions();
        IlvaneSandbox::screenshot("options-1-demarrage");
        clickTab(DorClock);
        IlvaneSandbox::screenshot("options-2-dorclock");
        clickTab(Skin);
        clickMain(70, 236); // Nuit.drs, the third skin
        IlvaneSandbox::screenshot("options-3-skin");
        clickTab(Profils);
        IlvaneSandbox::screenshot("options-4-profils");

        // After Ok, the autostart entry must name the program beside the test binary, polled for
        // up to five seconds, and the start and DorClock pages' values must be stored.
        clickMain(703, 494); // Ok
        const QString expected =
            QFileInfo(QStringLiteral(ILVANE_BINARY)).absolutePath() + QStringLiteral("/ilvane");
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.readSetting(IlvaneSettings::RunEntryPath), expected, 5000);
        QCOMPARE(sandbox.readSetting(IlvaneSettings::DemPath), QStringLiteral("1"));
        QCOMPARE(sandbox.readSetting(IlvaneSettings::DorClockPath), QStringLiteral("100"));
        QVERIFY(QFile::exists(sandbox.configHome() + "/autostart/ilvane.desktop"));
        IlvaneSandbox::screenshot("options-5-after-ok");
    }

    void applyingASkinStoresIt() {
        openOptions();
        clickTab(Skin);
        clickMain(70, 236);  // Nuit.drs
        clickMain(667, 198); // Appliquer
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.readSetting(IlvaneSettings::SkinPath), QStringLiteral("Nuit.drs"),
                                  5000);
        // The preview: the alert popup in the skin's colours, closed by its "Ok".
        const QString preview = waitForWindow(QStringLiteral("^\\{Dorvak\\} - I L V A"));
        QVERIFY(!preview.isEmpty());
        QTest::qWait(300);
        IlvaneSandbox::screenshot("options-6-skin-preview");
        clickAt(preview, 430, 174);
        QVERIFY(waitForNoWindow(QStringLiteral("^\\{Dorvak\\} - I L V A")));
        IlvaneSandbox::screenshot("options-6-skin-applied");
        openOptions(); // back to the editor without storing anything
    }

    void associatingAProfileSwitchesTheMainWindow() {
        openOptions();
        clickTab(Profils);
        // Clicking the second row picks Travail.dvk only because initTestCase wrote exactly two
        // profiles and the user's own is listed first.
        clickMain(75, 217);  // Travail.dvk, after the user's profile
        clickMain(668, 204); // Associer
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.readSetting(IlvaneSettings::ProfilPath),
                                  QStringLiteral("Travail.dvk"), 5000);
        const QString title = sandbox.windowTitle(mainWindow);
        // The main window's title carries the associated profile after two spaces, a bar and two
        // spaces.
        QVERIFY2(title.endsWith(QStringLiteral("  |  Travail.dvk")), qPrintable(title));
        IlvaneSandbox::screenshot("options-7-associated");
        openOptions();
        IlvaneSandbox::screenshot("options-8-travail-list");
    }

    void theHelpWindowOpensAndCloses() {
        clickMain(645, 20); // Aide
        const QString help = waitForWindow(QStringLiteral("Dorvak     -     Aide"));
        QVERIFY(!help.isEmpty());
        QTest::qWait(300);
        IlvaneSandbox::screenshot("help");
        clickAt(help, 426, 446); // Ok
        QVERIFY(waitForNoWindow(QStringLiteral("Dorvak     -     Aide")));
    }

    void theAboutWindowOpensAndCloses() {
        clickMain(731, 20); // A propos ...
        const QString about = waitForWindow(QStringLiteral("propos de   I L V A N E"));
        QVERIFY(!about.isEmpty());
        QTest::qWait(300);
        IlvaneSandbox::screenshot("about");
        clickAt(about, 268, 230); // OK
        QVERIFY(waitForNoWindow(QStringLiteral("propos de   I L V A N E")));
        // Closing the last window must leave the program running, since it keeps going behind its
        // icon.
        QVERIFY(sandbox.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestOptionsWindows)
#include "tst_optionswindows.moc"
