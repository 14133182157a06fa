/*
 * Drives the options panel of the real main window through OptionsFixture. The tests cover what
 * opening shows from the stored settings, what OK writes, what Retour leaves alone, how the clock
 * box, the tray entry and the scheduler follow one another, and how the desktop autostart file is
 * written and removed. Each test builds and starts its own fixture. Settings meant to be shown are
 * written after start but before opening the panel, because opening reads them again. DorClock is
 * stored as one digit for clock on or off followed by the two-digit minute, so "130" means on at
 * the half hour.
 */
#include "optionsfixture.h"
#include "tray/frmsmall.h"

#include "options/startatlogin.h"
#include "platform/autostartentry.h"
#include "platform/inisettingsstore.h"
#include "scheduler/scheduler.h"
#include "store/ilvanesettings.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using Settings = IlvaneSettings;

// Each test builds its own OptionsFixture, so no window, setting or file carries over between
// tests.
class OptionsPanelTest : public QObject {
    Q_OBJECT

private:
    // The program folder plus "/ilvane", the entry this program writes for its start at log-in;
    // the next test checks it agrees with StartAtLogin's default.
    static QString expectedEntry() {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/ilvane");
    }

private slots:
    void theExpectedEntryIsTheProgramFolderAndIlvane() {
        QCOMPARE(StartAtLogin::expectedEntry(QStringLiteral("/usr/bin")), QStringLiteral("/usr/bin/ilvane"));
        // A root folder gives "/ilvane", not "//ilvane".
        QCOMPARE(StartAtLogin::expectedEntry(QStringLiteral("/")), QStringLiteral("/ilvane"));
        QCOMPARE(StartAtLogin::expectedEntry(), expectedEntry());
    }

    void freshSystemOpensCheckedAndOkStoresTheDefaults() {
        OptionsFixture f;
        f.start();
        f.openOptions();

        // With nothing stored, both boxes open ticked and the clock runs on the hour.
        QVERIFY(f.control<QCheckBox>("ChkLaunch")->isChecked());
        QVERIFY(f.control<QCheckBox>("chkDorClock")->isChecked());
        QVERIFY(f.control<QRadioButton>("optHeure")->isChecked());
        QVERIFY(f.control<QGroupBox>("frameF")->isEnabled());
        // OptSkin stays disabled while the program folder has no skin folder; eachTabShowsItsPage
        // creates one to reach that page.
        QVERIFY(!f.control<QAbstractButton>("OptSkin")->isEnabled()); // no skin folder
        QCOMPARE(f.control<QLabel>("lblSkinNow")->text(), QStringLiteral("Aucun Skin"));
        QCOMPARE(f.control<QLabel>("lblSession")->text(), QStringLiteral("Marie.dvk"));

        // The panel is in the editor's place, on its first page.
        QVERIFY(f.control<QWidget>("FrameFirst")->isHidden());
        QVERIFY(f.control<QWidget>("frameOptions")->isVisible());
        QVERIFY(f.control<QWidget>("FrameDem")->isVisible());
        QVERIFY(f.control<QWidget>("FrameDorClock")->isHidden());
        QVERIFY(f.control<QAbstractButton>("OptDem")->isChecked());
        // Help, About and Close are disabled while the panel is open and enabled again once it
        // closes.
        for (const char* name : {"cmdHELP", "cmdAbout", "cmdClose"})
            QVERIFY2(!f.control<QWidget>(name)->isEnabled(), name);
        auto* cmdOptions = f.control<QPushButton>("cmdOptions");
        // cmdOptions becomes the back button while the panel is open; clicking it closes the panel
        // without storing.
        QCOMPARE(cmdOptions->text(), QStringLiteral("&Retour"));
        QCOMPARE(cmdOptions->toolTip(), QStringLiteral("Retour (sans appliquer les modifications)"));

        f.click("cmdOK");
        // OK on a fresh system writes the defaults: this program's entry, "100" for clock on at
        // minute 00, and Dem "1".
        QCOMPARE(f.fake.settings.read(Settings::RunEntryPath), expectedEntry());
        QCOMPARE(f.fake.settings.read(Settings::DorClockPath), QStringLiteral("100"));
        QCOMPARE(f.fake.settings.read(Settings::DemPath), QStringLiteral("1"));

        QVERIFY(!f.window->optionsOpen());
        QVERIFY(f.control<QWidget>("FrameFirst")->isVisible());
        for (const char* name : {"cmdHELP", "cmdAbout", "cmdClose"})
            QVERIFY2(f.control<QWidget>(name)->isEnabled(), name);
        QCOMPARE(cmdOptions->text(), QStringLiteral("&Options"));
        QCOMPARE(cmdOptions->toolTip(), QStringLiteral("Afficher les options"));
    }

    // Each stored value is either written before opening or left absent with "-".
    void openingShowsTheStoredValues_data() {
        QTest::addColumn<QString>("dem");      // "-" for absent
        QTest::addColumn<QString>("runEntry"); // "-" absent, "*" this program's entry, else the entry
        QTest::addColumn<QString>("dorClock"); // "-" for absent
        QTest::addColumn<bool>("launch");
        QTest::addColumn<bool>("clockOn");
        QTest::addColumn<bool>("hourly");
        QTest::addColumn<QString>("clockMinute");

        QTest::newRow("all absent") << "-"
                                    << "-"
                                    << "-" << true << true << true << "00";
        QTest::newRow("Dem 0") << "0"
                               << "*"
                               << "100" << false << true << true << "00";
        // Blanks around the stored Dem value still read as 1.
        QTest::newRow("Dem 1, this program") << " 1 "
                                             << "*"
                                             << "100" << true << true << true << "00";
        QTest::newRow("Dem 1, no entry") << "1"
                                         << "-"
                                         << "100" << true << true << true << "00";
        // Dem is 1, but the entry belongs to another path, so the start-at-log-in box opens
        // unticked.
        QTest::newRow("another program's entry") << "1"
                                                 << "/usr/local/bin/ilvane"
                                                 << "100" << false << true << true << "00";
        // "030": first digit 0 means clock off, and "30" selects optDemi and sets the clock minute
        // to "30".
        QTest::newRow("off, half-hour") << "1"
                                        << "*"
                                        << "030" << true << false << false << "30";
        // Blanks around " 130 " are ignored: clock on, half hour.
        QTest::newRow("on, half-hour, blanks") << "1"
                                               << "*"
                                               << " 130 " << true << true << false << "30";
        // No minute stored: the clock minute keeps its value, so the choice shown is the one that acts.
        QTest::newRow("on without minute") << "1"
                                           << "*"
                                           << "1" << true << true << true << "00";
        // A first digit of 1 still switches the clock on; the minute that cannot be read leaves
        // the clock minute at "00".
        QTest::newRow("junk minute") << "1"
                                     << "*"
                                     << "1x?" << true << true << true << "00";
    }
    void openingShowsTheStoredValues() {
        QFETCH(QString, dem);
        QFETCH(QString, runEntry);
        QFETCH(QString, dorClock);
        OptionsFixture f;
        f.start();
        // Written after start, so the panel's values come from the read done on opening, not from
        // start-up.
        if (dem != "-")
            f.fake.settings.write(Settings::DemPath, dem);
        if (runEntry != "-")
            f.fake.settings.write(Settings::RunEntryPath, runEntry == "*" ? expectedEntry() : runEntry);
        if (dorClock != "-")
            f.fake.settings.write(Settings::DorClockPath, dorClock);

        f.openOptions();
        QTEST(f.control<QCheckBox>("ChkLaunch")->isChecked(), "launch");
        QTEST(f.control<QCheckBox>("chkDorClock")->isChecked(), "clockOn");
        // The frequency group and its label are enabled exactly when the clock box is ticked.
        QTEST(f.control<QGroupBox>("frameF")->isEnabled(), "clockOn");
        QTEST(f.control<QLabel>("lblDorClockInfo")->isEnabled(), "clockOn");
        QTEST(f.control<QRadioButton>("optHeure")->isChecked(), "hourly");
        QCOMPARE(f.control<QRadioButton>("optDemi")->isChecked(),
                 !f.control<QRadioButton>("optHeure")->isChecked());
        // The minute in the shared state must match the choice the panel shows.
        QTEST(f.state.ClockMinute, "clockMinute");
    }

    // The expected dorClock is the clock digit followed by the minute; with the clock off, the
    // minute kept is the one stored before opening, whichever frequency was clicked.
    void okStoresTheChoices_data() {
        QTest::addColumn<QString>("storedClock"); // before opening; "-" for absent
        QTest::addColumn<bool>("launch");
        QTest::addColumn<bool>("clockOn");
        QTest::addColumn<bool>("halfHour");
        QTest::addColumn<QString>("dorClock");
        QTest::addColumn<QString>("dem");

        QTest::newRow("clock off, minute in memory 00") << "-" << true << false << false << "000"
                                                        << "1";
        QTest::newRow("clock off keeps the stored half hour") << "130" << true << false << false << "030"
                                                              << "1";
        // optDemi is clicked, but with the clock switched off the stored "00" minute is written
        // back: "000".
        QTest::newRow("clock off ignores the frequency") << "100" << true << false << true << "000"
                                                         << "1";
        QTest::newRow("half hour") << "100" << true << true << true << "130"
                                   << "1";
        QTest::newRow("back to every hour") << "130" << true << true << false << "100"
                                            << "1";
        QTest::newRow("no start at log-in") << "-" << false << true << false << "100"
                                            << "0";
    }
    void okStoresTheChoices() {
        QFETCH(QString, storedClock);
        QFETCH(bool, launch);
        QFETCH(bool, clockOn);
        QFETCH(bool, halfHour);
        OptionsFixture f;
        f.start();
        // An entry of another path makes ChkLaunch open unticked, so the box's final state comes
        // from setChecked alone.
        f.fake.settings.write(Settings::RunEntryPath, QStringLiteral("/somewhere/else"));
        if (storedClock != "-")
            f.fake.settings.write(Settings::DorClockPath, storedClock);
        f.openOptions();

        // The frequency is chosen first: it cannot be changed once the clock is off.
        f.click(halfHour ? "optDemi" : "optHeure");
        f.control<QCheckBox>("ChkLaunch")->setChecked(launch);
        f.control<QCheckBox>("chkDorClock")->setChecked(clockOn);
        // The spy is attached after the boxes are set, so it counts only what OK emits: exactly
        // one signal carrying the clock state.
        QSignalSpy trayEntry(f.panel(), &frameOptions::dorClockStateChanged);
        f.click("cmdOK");

        QTEST(f.fake.settings.read(Settings::DorClockPath).value_or("absent"), "dorClock");
        QTEST(f.fake.settings.read(Settings::DemPath).value_or("absent"), "dem");
        // A ticked box writes this program's entry; an unticked one leaves no entry at all.
        QCOMPARE(f.fake.settings.read(Settings::RunEntryPath),
                 launch ? std::optional(expectedEntry()) : std::nullopt);
        QCOMPARE(trayEntry.size(), 1);
        QCOMPARE(trayEntry.first().first().toBool(), clockOn);
        QVERIFY(!f.window->optionsOpen());
    }

    void returnStoresNothingButTheClockFollowsTheBoxAtOnce() {
        OptionsFixture f;
        f.start();
        f.fake.settings.write(Settings::DorClockPath, QStringLiteral("130"));
        f.openOptions();
        // A copy of the fake store's write log; Retour must leave it unchanged.
        const QStringList writesBefore = f.fake.settings.writes;
        QSignalSpy trayEntry(f.panel(), &frameOptions::dorClockStateChanged);

        // The click takes effect at once, before OK: the signal fires with false and the frequency
        // controls are disabled.
        f.click("chkDorClock");
        QCOMPARE(trayEntry.size(), 1);
        QCOMPARE(trayEntry.first().first().toBool(), false);
        QVERIFY(!f.control<QGroupBox>("frameF")->isEnabled());
        QVERIFY(!f.control<QLabel>("lblDorClockInfo")->isEnabled());
        f.click("OptSession");
        f.control<QCheckBox>("ChkLaunch")->setChecked(false);

        // cmdOptions reads "&Retour" while the panel is open and closes it without storing.
        f.click("cmdOptions"); // "&Retour"
        QVERIFY(!f.window->optionsOpen());
        QCOMPARE(f.fake.settings.writes, writesBefore);
        // Retour stores nothing, yet the clock stays off in the panel and in the scheduler until
        // the panel reloads.
        QVERIFY(!f.panel()->dorClockChecked()); // the scheduler stops the clock now
        QVERIFY(!f.window->scheduler().clockOn());

        // The next opening shows what is stored, on the first page.
        f.openOptions();
        QVERIFY(f.control<QCheckBox>("chkDorClock")->isChecked());
        QVERIFY(f.control<QCheckBox>("ChkLaunch")->isChecked());
        QVERIFY(f.control<QWidget>("FrameDem")->isVisible());
        QCOMPARE(trayEntry.size(), 2);
        QCOMPARE(trayEntry.last().first().toBool(), true);
    }

    // setDorClockChecked is the tray's way in; each call emits once and the scheduler's clock
    // follows it.
    void theTrayEntrySetsTheBox() {
        OptionsFixture f;
        f.start();
        QSignalSpy trayEntry(f.panel(), &frameOptions::dorClockStateChanged);
        f.panel()->setDorClockChecked(false);
        QVERIFY(!f.panel()->dorClockChecked());
        QVERIFY(!f.control<QGroupBox>("frameF")->isEnabled());
        QVERIFY(!f.window->scheduler().clockOn());
        f.panel()->setDorClockChecked(true);
        QVERIFY(f.window->scheduler().clockOn());
        QVERIFY(f.control<QGroupBox>("frameF")->isEnabled());
        QCOMPARE(trayEntry.size(), 2);
    }

    void theStoredClockChoiceCanBeLoadedWithoutOpening() {
        OptionsFixture f;
        f.start();
        f.fake.settings.write(Settings::DorClockPath, QStringLiteral("030"));
        // Loads the stored clock choice straight into the panel without opening it: "030" turns
        // the clock off and sets the minute to "30".
        f.panel()->showClockChoice(OptionsSettings::readClockChoice(f.context));
        QVERIFY(!f.panel()->dorClockChecked());
        QVERIFY(!f.window->scheduler().clockOn());
        QCOMPARE(f.state.ClockMinute, QStringLiteral("30"));
        QVERIFY(!f.window->optionsOpen());
    }

    void theStartUpFollowsTheStoredClockChoice_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("minute");
        QTest::newRow("absent") << QString() << true << QStringLiteral("00");
        QTest::newRow("off at the half hour") << QStringLiteral("030") << false << QStringLiteral("30");
        QTest::newRow("on at the half hour") << QStringLiteral("130") << true << QStringLiteral("30");
    }
    // The stored choice is written before start, so it is the start-up that applies it to the
    // panel, the state and the tray entry.
    void theStartUpFollowsTheStoredClockChoice() {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        QFETCH(QString, minute);
        OptionsFixture f;
        if (!stored.isNull())
            f.fake.settings.write(Settings::DorClockPath, stored);
        f.start();
        QCOMPARE(f.panel()->dorClockChecked(), on);
        QCOMPARE(f.state.ClockMinute, minute);
        auto* clockEntry = f.window->trayWindow().menu().findChild<QAction*>(QStringLiteral("mnuDorClock"));
        QVERIFY(clockEntry);
        QCOMPARE(clockEntry->isChecked(), on);
        // Switching the clock off and on again from the tray keeps the stored minute.
        if (on)
            clockEntry->trigger();
        clockEntry->trigger();
        // The tray writes the clock digit plus the minute it already had, for example "130" for
        // the half hour or "100" when nothing was stored.
        QCOMPARE(f.fake.settings.read(Settings::DorClockPath), QStringLiteral("1") + minute);
        QVERIFY(f.panel()->dorClockChecked());
    }

    void enterPressesOk() {
        OptionsFixture f;
        f.start();
        f.openOptions();
        // Return on a control of the panel acts as OK: the panel closes and Dem is written.
        QTest::keyClick(f.control<QCheckBox>("ChkLaunch"), Qt::Key_Return);
        QVERIFY(!f.window->optionsOpen());
        QCOMPARE(f.fake.settings.read(Settings::DemPath), QStringLiteral("1"));
    }

    void eachTabShowsItsPage() {
        OptionsFixture f;
        // Gives the program folder a skin folder, without which OptSkin stays disabled and its
        // page cannot be reached.
        f.writeFile("skin/Nuit.drs", "1\n2\n3\n4\n5\n6\n7\n");
        f.start();
        f.openOptions();
        const QStringList tabs = {"OptDem", "OptDorClock", "OptSkin", "OptSession"};
        const QStringList pages = {"FrameDem", "FrameDorClock", "FrameSkin", "FrameSession"};
        // Going from the last tab to the first makes each click switch away from another page;
        // starting with OptDem would find its page already shown.
        for (int i = tabs.size() - 1; i >= 0; --i) {
            f.click(tabs[i]);
            for (int j = 0; j < pages.size(); ++j)
                QCOMPARE(f.control<QWidget>(pages[j])->isVisible(), i == j);
            QVERIFY(f.control<QAbstractButton>(tabs[i])->isChecked());
        }
    }

    // The desktop's autostart file is the start at log-in: written by OK, compared when opening, removed.
    void theAutostartFileIsWrittenComparedAndRemoved() {
        // A real IniSettingsStore in a temporary folder, so the autostart entry is an actual file
        // this test can read and replace.
        QTemporaryDir config;
        FailingFileSystem files;
        IniSettingsStore::Locations locations;
        locations.userFile = config.filePath("ilvane/user.ini");
        locations.classesFile = config.filePath("ilvane/classes.ini");
        locations.machineFile = config.filePath("machine/ilvane/machine.ini");
        locations.autostartFile = config.filePath("autostart/ilvane.desktop");
        IniSettingsStore store(files, locations);
        OptionsFixture f(&store);
        f.start();
        auto* launch = f.control<QCheckBox>("ChkLaunch");
        // Returns nullopt when the file cannot be opened, which is the case once OK with the box
        // unticked has removed it.
        auto entryProgram = [&]() -> std::optional<QString> {
            QFile file(locations.autostartFile);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return AutostartEntry::programPath(file.readAll());
        };

        f.openOptions();
        QVERIFY(launch->isChecked());
        // OK with the box ticked writes an autostart file whose program is this program's entry.
        f.click("cmdOK");
        QCOMPARE(entryProgram(), expectedEntry());

        f.openOptions();
        QVERIFY(launch->isChecked());
        // Back without storing; the entry written just before stays as it is.
        f.click("cmdOptions");

        // Another program's entry: the box is unticked, and OK puts this program back.
        QFile other(locations.autostartFile);
        // Truncate replaces the whole file, so the only entry left names the other program.
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write(AutostartEntry::build(QStringLiteral("/opt/other/ilvane")));
        other.close();
        f.openOptions();
        QVERIFY(!launch->isChecked());
        launch->setChecked(true);
        f.click("cmdOK");
        QCOMPARE(entryProgram(), expectedEntry());

        f.openOptions();
        launch->setChecked(false);
        f.click("cmdOK");
        // OK with the box unticked deletes the autostart file rather than leaving an empty one.
        QVERIFY(!QFile::exists(locations.autostartFile));
        f.openOptions();
        QVERIFY(!launch->isChecked());
    }
};

// The panel is made of widgets, so this test needs the full QApplication.
QTEST_MAIN(OptionsPanelTest)
#include "tst_optionspanel.moc"
