/*
 * Runs StartupSequence against a FakePlatform and a fresh AppState, then checks what it leaves
 * behind (state fields, settings writes, profile and skin files, removed leftovers) and the exact
 * order of the signals it emits. RecordingHost connects to each signal and logs it as a short
 * string. It also appends each batch of read rows to its own list model and, at every start-rules
 * request, checks that AppState's current record is the one passed. The fake clock is set to a
 * fixed moment in init, so the caption and date label come out the same on each run. The outcome
 * tells apart going to the tray, staying on screen and a missing profile file.
 */
#include "platform/fake/fakeplatform.h"
#include "platform/inisettingsstore.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"
#include "store/profilefile.h"
#include "store/startupsequence.h"
#include "support/profilewrites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Records what the start-up asks, in order.
class RecordingHost final {
public:
    // Keeps a reference to the state; the state must outlive the host, which the fixture's member
    // order ensures.
    explicit RecordingHost(AppState& state) : state_(state) {}
    QStringList calls;
    // Rows from every alertRowsRead batch accumulate here, so its row count at a rules call tells
    // how much was listed before.
    AlertListModel listed;
    QList<AlertRecord> ruled;
    // Parallel to ruled: the listed row count at each rules call.
    QList<int> listedWhenRuled;
    // Optional hook run after a rules call is logged, letting a test change state from inside the
    // start-up.
    std::function<void(const AlertRecord&)> onStartRules;

    // Must be called before run(), since signals emitted before connecting are not logged. Each
    // connection uses the start-up as its context object, so it ends with that object.
    void follow(StartupSequence& startup) {
        const auto record = [&startup, this](auto signal, const QString& call) {
            QObject::connect(&startup, signal, &startup, [this, call] { calls << call; });
        };
        record(&StartupSequence::schedulingStopRequested, QStringLiteral("stop"));
        record(&StartupSequence::schedulingStartRequested, QStringLiteral("start"));
        record(&StartupSequence::ntSystemActionsDisableRequested, QStringLiteral("nt"));
        record(&StartupSequence::firstKindRequested, QStringLiteral("option1"));
        record(&StartupSequence::alertListClearRequested, QStringLiteral("clear"));
        record(&StartupSequence::trayRequested, QStringLiteral("tray"));
        QObject::connect(&startup, &StartupSequence::captionChanged, &startup,
                         [this](const QString& caption) { calls << QStringLiteral("caption:") + caption; });
        QObject::connect(&startup, &StartupSequence::dateLabelChanged, &startup,
                         [this](const QString& date) { calls << QStringLiteral("date:") + date; });
        QObject::connect(&startup, &StartupSequence::alertRowsRead, &startup,
                         [this](const AlertListModel::Rows& rows) {
                             calls << QStringLiteral("rows:%1").arg(rows.size());
                             listed.appendRows(rows);
                         });
        QObject::connect(&startup, &StartupSequence::startRulesRequested, &startup,
                         [this](const AlertRecord& record) { applyStartRules(record); });
        // Only the second text, the error, is logged.
        QObject::connect(
            &startup, &StartupSequence::profileUnreadable, &startup,
            [this](const QString&, const QString& error) { calls << QStringLiteral("unreadable:") + error; });
    }

private:
    void applyStartRules(const AlertRecord& record) {
        calls << QStringLiteral("rules");
        // The start-up must set currentRecord before asking for rules; a mismatch fails the test
        // from inside the slot.
        QCOMPARE(state_.currentRecord, record);
        ruled << record;
        listedWhenRuled << listed.rowCount();
        if (onStartRules)
            onStartRules(record);
    }

    AppState& state_;
};

// The settings path of the chosen profile name; tests read it lowercased, which the store matches
// regardless of case.
const QString profilPath = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\Profil");

} // namespace

class TestStartupSequence : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Rebuilt in init for each test and declared so that what others depend on comes first and is
    // destroyed last: the context refers to the platform and the state, and the host to the state.
    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<RecordingHost> host;

    QString folder() const { return dir.path() + QStringLiteral("/ilvane"); }
    // A profile of the program folder holding these alerts.
    void writeProfile(const QString& slashName, const QList<AlertRow>& rows) {
        QVERIFY(ProfileWrites::rows(ProfileFile(fake->files, folder() + slashName), rows));
    }

    // The program folder gives the icon path written for the skin type and the place sample skins
    // are looked for; the version is written as the machine-wide default value.
    StartupSequence::Outcome runStartup(const QString& programFolder = QStringLiteral("/usr/lib/ilvane")) {
        StartupSequence startup(*context, {folder(), programFolder, QStringLiteral("5.2.1")});
        host->follow(startup);
        return startup.run();
    }

private slots:
    void init() {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(folder());
        fake = std::make_unique<FakePlatform>();
        // A fixed moment, so the caption and date label in firstStartOfANewUser are known in
        // advance.
        fake->clock.set(QDateTime(QDate(2002, 12, 13), QTime(9, 15)));
        state = std::make_unique<AppState>();
        context = std::make_unique<AppContext>(AppContext{fake->platform, *state});
        host = std::make_unique<RecordingHost>(*state);
    }

    void firstStartOfANewUser() {
        fake->system.user = QStringLiteral("Marie");
        // Machine-wide writes fail, yet they still appear in the write log checked below, and the
        // start carries on.
        fake->settings.refuseWritesUnder(QStringLiteral("HKEY_LOCAL_MACHINE"));
        state->SkipDeleteConfirm = true;
        state->ClockMinute = QStringLiteral("30");

        QCOMPARE(runStartup(), StartupSequence::Outcome::WentToTray);

        // AppFolder is the given folder with a trailing slash added.
        QCOMPARE(state->AppFolder, folder() + QLatin1Char('/'));
        // With no stored name, the profile is named after the user plus ".dvk", stored in settings
        // and created as a new-profile line.
        QCOMPARE(state->ProfileFileName, QStringLiteral("Marie.dvk"));
        QCOMPARE(fake->settings.read(profilPath.toLower()), QStringLiteral("Marie.dvk"));
        QCOMPARE(fake->files.readAll(folder() + QStringLiteral("/Marie.dvk")).value(), QByteArray("0\r\n"));
        // The start resets both values set above: the delete confirmation is asked again and the
        // clock minute returns to "00".
        QVERIFY(!state->SkipDeleteConfirm);
        QCOMPARE(state->ClockMinute, QStringLiteral("00"));
        QCOMPARE(host->calls, (QStringList{
                                  QStringLiteral("stop"),
                                  QStringLiteral("caption:Dorvak   -     Ilvane Premium.      |  Vendredi 13 "
                                                 "Décembre 2002  |  Marie.dvk"),
                                  QStringLiteral("date:13/12/02"),
                                  QStringLiteral("option1"),
                                  QStringLiteral("clear"),
                                  QStringLiteral("tray"),
                                  QStringLiteral("start"),
                              }));
        // Every settings write in order; the machine-wide ones were refused and the start-up went on.
        QCOMPARE(fake->settings.writes,
                 (QStringList{
                     QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\Adresse=") + folder(),
                     profilPath + QStringLiteral("=Marie.dvk"),
                     QStringLiteral("HKEY_CLASSES_ROOT\\drsfile\\=Skin pour Ilvane Premium"),
                     QStringLiteral("HKEY_CLASSES_ROOT\\drsfile\\DefaultIcon\\=/usr/lib/ilvane/ilvane,1"),
                     QStringLiteral("HKEY_CLASSES_ROOT\\.drs\\=drsfile"),
                     QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\=5.2.1"),
                 }));
    }

    // The installed program's sample skins fill a new user's skin folder; a second start finds the folder
    // and copies nothing again.
    void aNewUserGetsTheSampleSkins() {
        // An installed layout: samples under share/ilvane/skins beside the bin folder given as the
        // program folder.
        const QString prefix = dir.filePath(QStringLiteral("usr"));
        QDir().mkpath(prefix + QStringLiteral("/bin"));
        QDir().mkpath(prefix + QStringLiteral("/share/ilvane/skins"));
        QFile sample(prefix + QStringLiteral("/share/ilvane/skins/Nuit.drs"));
        QVERIFY(sample.open(QIODevice::WriteOnly));
        sample.write("0,0,128\r\n");
        sample.close();

        runStartup(prefix + QStringLiteral("/bin"));
        QCOMPARE(fake->files.readAll(folder() + QStringLiteral("/skin/Nuit.drs")).value(),
                 QByteArray("0,0,128\r\n"));

        // An empty folder after the second run shows that nothing was copied again.
        QVERIFY(fake->files.remove(folder() + QStringLiteral("/skin/Nuit.drs")));
        runStartup(prefix + QStringLiteral("/bin"));
        QVERIFY(QDir(folder() + QStringLiteral("/skin")).isEmpty());
    }

    // A save killed half-way left temporary copies beside a profile and beside the settings files: the
    // next start removes them, and nothing else in those folders.
    void copiesLeftByACrashAreRemovedAtStart() {
        // Settings files on disk in the temporary folder, so leftovers can sit beside them; the
        // platform below uses this store in place of the fake one.
        const QString config = dir.path() + QStringLiteral("/config");
        IniSettingsStore::Locations locations;
        locations.userFile = config + QStringLiteral("/ilvane/user.ini");
        locations.classesFile = config + QStringLiteral("/ilvane/classes.ini");
        locations.machineFile = dir.path() + QStringLiteral("/etc/ilvane/machine.ini");
        locations.autostartFile = config + QStringLiteral("/autostart/ilvane.desktop");
        IniSettingsStore settings(fake->files, locations);
        Platform platform{fake->clock,   fake->wallClockWatch, settings,    fake->system,
                          fake->desktop, fake->dialogs,        fake->files, fake->power};
        AppContext withFiles{platform, *state};
        // The start is to use bureau.dvk, which is created below so that it is found.
        QVERIFY(settings.write(profilPath, QStringLiteral("bureau.dvk")));
        QVERIFY(settings.write(
            QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Ilvane"),
            QStringLiteral("/usr/bin/ilvane")));
        QVERIFY(ProfileWrites::empty(ProfileFile(fake->files, folder() + QStringLiteral("/bureau.dvk"))));

        // Removed: any ".ilvane-tmp-" name, and a dotted copy of the profile or of user.ini with a
        // six-character suffix, in the profile, settings and autostart folders.
        const QStringList leftovers{
            folder() + QStringLiteral("/.ilvane-tmp-Ab12cd"),
            folder() + QStringLiteral("/.bureau.dvk.x7Y2kQ"), // an earlier version's copy
            config + QStringLiteral("/ilvane/.ilvane-tmp-zz99ZZ"),
            config + QStringLiteral("/ilvane/.user.ini.Q1w2E3"),
            config + QStringLiteral("/autostart/.ilvane-tmp-0a0B0c"),
        };
        // Kept: a ".backup" suffix, a dotted copy of a file other than the profile or a settings
        // file, and ordinary files.
        const QStringList kept{
            folder() + QStringLiteral("/.bureau.dvk.backup"),
            folder() + QStringLiteral("/.notes.txt.x7Y2kQ"),
            folder() + QStringLiteral("/notes.txt"),
            config + QStringLiteral("/ilvane/.user.ini.backup"),
            config + QStringLiteral("/autostart/.autre.desktop.Q1w2E3"),
            config + QStringLiteral("/autostart/autre.desktop"),
        };
        for (const QString& path : leftovers + kept)
            QVERIFY(fake->files.writeAtomically(path, "x"));

        StartupSequence startup(withFiles,
                                {folder(), QStringLiteral("/usr/lib/ilvane"), QStringLiteral("5.2.1")});
        host->follow(startup);
        QCOMPARE(startup.run(), StartupSequence::Outcome::WentToTray);
        for (const QString& path : leftovers)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        for (const QString& path : kept)
            QVERIFY2(QFile::exists(path), qPrintable(path));
        QCOMPARE(state->ProfileFileName, QStringLiteral("bureau.dvk"));
    }

    void noUserNameGivesTheCommonProfile() {
        fake->system.user.clear();
        runStartup();
        QCOMPARE(state->ProfileFileName, QStringLiteral("ilvanes.dvk"));
        QVERIFY(fake->files.exists(folder() + QStringLiteral("/ilvanes.dvk")));
    }

    // Marie.dvk is the name the start picks here, so its one alert must be listed rather than
    // replaced by a new profile.
    void anExistingProfileIsNotReplaced() {
        writeProfile(QStringLiteral("/Marie.dvk"),
                     {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonjour")}});
        runStartup();
        QCOMPARE(host->listed.rowCount(), 1);
    }

    void aStoredProfileWhoseFileIsMissing() {
        fake->settings.write(profilPath, QStringLiteral("bureau.dvk"));
        // Cleared so the check below sees only the start-up's own writes.
        fake->settings.writes.clear();

        // A stored name whose file is gone is not created; nothing is listed and scheduling still
        // starts, but the tray is skipped.
        QCOMPARE(runStartup(), StartupSequence::Outcome::ProfileFileMissing);

        QCOMPARE(state->ProfileFileName, QStringLiteral("bureau.dvk"));
        QVERIFY(!fake->files.exists(folder() + QStringLiteral("/bureau.dvk")));
        QCOMPARE(host->listed.rowCount(), 0);
        QCOMPARE(host->calls.last(), QStringLiteral("start"));
        QVERIFY(!host->calls.contains(QStringLiteral("tray")));
        // The stored name is kept as it is.
        QVERIFY(!fake->settings.writes.join(QLatin1Char('\n')).contains(QStringLiteral("Profil=")));
    }

    void anEmptyStoredNameCountsAsAbsent() {
        // An empty stored name falls back to the user-named profile, as with no stored value.
        fake->settings.write(profilPath, QString());
        runStartup();
        QCOMPARE(state->ProfileFileName, QStringLiteral("Marie.dvk"));
    }

    void alertsAreListedAndRuledOneByOne() {
        fake->settings.write(profilPath, QStringLiteral("bureau.dvk"));
        writeProfile(QStringLiteral("/bureau.dvk"),
                     {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("  Bonjour")},
                      {QStringLiteral("lundis"), QStringLiteral("00:00"), QStringLiteral("Semaine")}});
        // Without a start-rule test, each record is listed alone and then ruled, and leading
        // blanks are dropped from the listed messages.
        runStartup();
        QCOMPARE(host->listed.rows(),
                 (QList<AlertRow>{
                     {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonjour")},
                     {QStringLiteral("lundis"), QStringLiteral("00:00"), QStringLiteral("Semaine")},
                 }));
        QCOMPARE(host->ruled.size(), 2);
        const QStringList calls = host->calls;
        QCOMPARE(calls.mid(calls.indexOf(QStringLiteral("clear")), 6),
                 (QStringList{"clear", "rows:1", "rules", "rows:1", "rules", "tray"}));
    }

    // With a test of the records the start rules may fire, the others are listed together, never ruled;
    // the rows before a ruled record are in the list when its rules run, and the last record is the
    // current one at the end, as when every record went to the rules.
    void onlyTheRecordsTheStartRulesMayFireAreRuled() {
        fake->settings.write(profilPath, QStringLiteral("bureau.dvk"));
        const QList<AlertRow> alerts{
            {QStringLiteral("25/12/02"), QStringLiteral("08:00"), QStringLiteral("Un")},
            {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Deux")},
            {QStringLiteral("jours"), QStringLiteral("09:00"), QStringLiteral("Trois")},
            {QStringLiteral("lundis"), QStringLiteral("00:00"), QStringLiteral("Quatre")},
            {QStringLiteral("jours"), QStringLiteral("10:00"), QStringLiteral("  Cinq")},
            {QStringLiteral("mardis"), QStringLiteral("11:00"), QStringLiteral("Six")},
        };
        writeProfile(QStringLiteral("/bureau.dvk"), alerts);
        StartupSequence startup(*context,
                                {folder(), QStringLiteral("/usr/lib/ilvane"), QStringLiteral("5.2.1")});
        QStringList tested;
        // Set before run(), since the start-up consults the test for each record as it walks them.
        startup.setStartRuleTest([&tested](QStringView timeField) {
            tested << timeField.toString();
            return timeField == QStringLiteral("Start") || timeField == QStringLiteral("00:00");
        });
        host->follow(startup);
        startup.run();

        // Every time field is tested once, in file order.
        QCOMPARE(tested, (QStringList{"08:00", "Start", "09:00", "00:00", "10:00", "11:00"}));
        QCOMPARE(host->ruled, (QList<AlertRecord>{alerts.at(1).toRecord(), alerts.at(3).toRecord()}));
        // Records up to and including each ruled one are listed just before its rules run: 2 rows
        // for the second record, 4 for the fourth; the last two come in one final batch.
        QCOMPARE(host->listedWhenRuled, (QList<int>{2, 4}));
        QCOMPARE(host->listed.rowCount(), 6);
        QCOMPARE(host->listed.row(4).message, QStringLiteral("Cinq"));
        const QStringList calls = host->calls;
        QCOMPARE(calls.mid(calls.indexOf(QStringLiteral("clear")), 7),
                 (QStringList{"clear", "rows:2", "rules", "rows:2", "rules", "rows:2", "tray"}));
        QCOMPARE(state->currentRecord, alerts.last().toRecord());
    }

    void theSecondPopupButtonKeepsTheWindowOnScreen() {
        writeProfile(QStringLiteral("/Marie.dvk"),
                     {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonjour")}});
        // Setting ShowMainWindowAfterAlerts during the rules turns the outcome to StayedOnScreen:
        // no tray, and scheduling still starts last.
        host->onStartRules = [&](const AlertRecord&) {
            state->ShowMainWindowAfterAlerts = true;
        };
        QCOMPARE(runStartup(), StartupSequence::Outcome::StayedOnScreen);
        QVERIFY(!host->calls.contains(QStringLiteral("tray")));
        QCOMPARE(host->calls.last(), QStringLiteral("start"));
    }

    void theNtFamilyDisablesThreeSystemActions() {
        // The NT family triggers the request to disable system actions and is kept in OsFamily.
        fake->system.family = QStringLiteral("NT");
        runStartup();
        QVERIFY(host->calls.contains(QStringLiteral("nt")));
        QCOMPARE(state->OsFamily, QStringLiteral("NT"));
    }

    void anUnreadableProfileIsReported() {
        fake->settings.write(profilPath, QStringLiteral("dossier.dvk"));
        // A folder in place of the profile: the error text is reported, nothing is listed, and the
        // start still goes to the tray.
        QDir().mkpath(folder() + QStringLiteral("/dossier.dvk"));
        QCOMPARE(runStartup(), StartupSequence::Outcome::WentToTray);
        QVERIFY(host->calls.contains(QStringLiteral("unreadable:Is a directory")));
        QCOMPARE(host->listed.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStartupSequence)
#include "tst_startupsequence.moc"
