/*
 * Runs the built program as a child process with `--exporter` and `--importer` against a temporary
 * home and config folder, then checks its exit code, the French text on standard output and error,
 * and the bytes of the profile files it leaves. Before each test, `init` empties the temporary
 * folder and marks Marie.dvk as the active profile; tests that need another target call
 * `makeActive` again before the next run. Profiles are seeded through `ProfileWrites::rows` and
 * read back through `ProfileFile` or the raw file system, so a refused import can be shown to
 * leave the file unchanged byte for byte. Calendars come from fixture files in the test data
 * folder or from bytes written into the temporary folder.
 */
#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "store/alertrow.h"
#include "store/ilvanesettings.h"
#include "store/profilefile.h"
#include "support/profilewrites.h"
#include "support/programrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// "--exporter" and "--importer" on the real binary, without a display: they work on the active profile
// of the program's folder ($ILVANE_HOME) and end, with their report in French and their exit code: 0
// everything, 3 a part, 2 nothing (refused), 1 a file not read or written.
class TestCalendarCommands : public QObject {
    Q_OBJECT

    using Run = ProgramRun;

    // The temporary folder is shared by every test function; init wipes it before each one, so no
    // profile or calendar carries over from one test to the next.
    QTemporaryDir dir;
    LinuxFileSystem files;

    // The trailing slash matters: profile paths are built as home() + "Marie.dvk" with no
    // separator added.
    QString home() const { return dir.path() + QStringLiteral("/home/"); }
    QString config() const { return dir.path() + QStringLiteral("/config"); }
    static QString fixture(const QString& name) {
        // ILVANE_TEST_DATA is a string literal joined to the next literal at compile time, so the
        // fixture folder is fixed when the test is built.
        return QStringLiteral(ILVANE_TEST_DATA "/calendar/") + name;
    }
    static QByteArray fileText(const QString& name) {
        QFile file(fixture(name));
        // A missing or unreadable fixture gives an empty array instead of failing here; the data
        // row then fails on its own comparisons.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each child gets ILVANE_HOME and XDG_CONFIG_HOME pointing at the temporary folders, so it
    // reads the active profile that makeActive stored and writes profiles only under home().
    Run run(const QStringList& arguments) const {
        return ProgramRun::of(arguments, [this](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("ILVANE_HOME"), home());
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        });
    }

    // Makes `name` the active profile, as the Profils page's association stores it.
    void makeActive(const QString& name) {
        // This sets XDG_CONFIG_HOME in the test process itself, because Locations::fromEnvironment
        // reads this process's environment; the setting then lands in the config folder the child
        // will read.
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
        IniSettingsStore settings(files, IniSettingsStore::Locations::fromEnvironment());
        QVERIFY(IlvaneSettings(settings).setProfil(name));
    }

private slots:
    void init() {
        // removeRecursively deletes the temporary folder itself as well, and the two mkpath calls
        // recreate it together with home and config.
        QDir(dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(home()));
        QVERIFY(QDir().mkpath(config()));
        // Each test starts with Marie.dvk active even though the file does not exist yet; tests
        // either seed it or, like anExportBeforeAnyStart, rely on its absence.
        makeActive(QStringLiteral("Marie.dvk"));
    }

    void importAddsToTheActiveProfile() {
        // One row is already in the profile, so the two imported alerts are appended after it: 1 +
        // 2 = 3 records, and the daily medication alert ends up at index 2.
        const QList<AlertRow> own{{"Tous", "Start", "Bonjour"}};
        QVERIFY(ProfileWrites::rows(ProfileFile(files, home() + "Marie.dvk"), own));
        const Run result = run({QStringLiteral("--importer"), fixture(QStringLiteral("phone-export.ics"))});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.error, QString());
        // Each imported alert is echoed as date or days, time and text joined by " | " and
        // indented two spaces, followed by a summary line that names the target profile.
        QCOMPARE(result.output, QStringLiteral("  10/07/26 | 08:30 | Train pour Lyon\n"
                                               "  jours | 07:15 | Médicaments\n"
                                               "2 ilvane(s) importée(s) dans le profil « Marie.dvk ».\n"));
        const ProfileContents contents = ProfileFile(files, home() + "Marie.dvk").read().value();
        QCOMPARE(contents.records.size(), 3);
        QCOMPARE(contents.records[2], AlertRecord::fromTexts("jours", "07:15", "Médicaments"));
    }

    // Some entries left out: the others are imported, each left-out entry is named once with its reason,
    // and the exit code says that not everything came.
    void aPartImportSaysWhatItLeftOut() {
        // No profile is seeded here, so the three imported alerts make up the whole file
        // afterward.
        const Run result = run({QStringLiteral("--importer"), fixture(QStringLiteral("google-export.ics"))});
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.output, QStringLiteral("  15/12/26 | 08:50 | Rendez-vous à la banque\n"
                                               "  20/12/26 | 18:00 | Appel avec Tom\n"
                                               "  lundis | 19:00 | Sortir les poubelles\n"
                                               "3 ilvane(s) importée(s) dans le profil « Marie.dvk ».\n"));
        // The report of entries left out goes to standard error and names the calendar by its
        // path, which is why the expected text takes the fixture path through arg.
        QCOMPARE(result.error,
                 QStringLiteral(
                     "ilvane : 2 entrée(s) du calendrier « %1 » laissée(s) de côté :\n"
                     "  - « Cours de yoga » (tous les mardis à 18:30) : une répétition limitée à 10 fois\n"
                     "  - « Anniversaire de Paul » (à partir du 14/03/27) : une répétition annuelle\n")
                     .arg(fixture(QStringLiteral("google-export.ics"))));
        // The three records match the three lines echoed on standard output; the two entries left
        // out add none.
        QCOMPARE(ProfileFile(files, home() + "Marie.dvk").read()->records.size(), 3);
    }

    // Each row gives the calendar bytes and a fragment expected in the refusal; when a fragment
    // holds %1, the calendar's path is put in its place before the search.
    void refusedCalendarsChangeNothing_data() {
        QTest::addColumn<QByteArray>("calendar");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("monthly") << fileText("monthly.ics")
                                 << "aucune entrée du calendrier « %1 » ne peut devenir une ilvane :\n"
                                    "  - « Payer le loyer » (à partir du 01/01/27 à 09:00) : une répétition "
                                    "mensuelle";
        QTest::newRow("no event, no task")
            << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n")
            << "le calendrier « %1 » ne contient aucun événement ni aucune tâche";
        QTest::newRow("not a calendar")
            << QByteArray("Bonjour") << "« %1 » : le fichier ne contient aucun calendrier";
        // The payload opens 60 000 VEVENT components before closing any, so the nesting goes far
        // past the 8 levels the message names; the refusal must come from that depth check and
        // leave the profile untouched.
        QTest::newRow("60 000 nested components")
            << "BEGIN:VCALENDAR\r\n" + QByteArray("BEGIN:VEVENT\r\n").repeated(60000) +
                   QByteArray("END:VEVENT\r\n").repeated(60000)
            << "le fichier imbrique des éléments sur plus de 8 niveaux";
        // A launch of /bin/sh is serialised, base64-encoded and placed in X-ILVANE-RECORD, while
        // SUMMARY gives a different text; the import is refused because the summary does not match
        // the description of the record it carries.
        QTest::newRow("a launch under a stranger's summary")
            << QByteArray(
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:a\r\nSUMMARY:Réunion d'équipe\r\n"
                   "X-ILVANE-RECORD:" +
                   AlertRecord::fromTexts("Tous", "Start", "Lancer:/bin/sh").toBytes().toBase64() +
                   "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
            << "  - « Réunion d'équipe » : le résumé « Réunion d'équipe » n'est pas celui de "
               "l'ilvane "
               "qu'elle porte (« Lancement de /bin/sh »)";
    }
    void refusedCalendarsChangeNothing() {
        QFETCH(QByteArray, calendar);
        QFETCH(QString, refusal);
        const QList<AlertRow> own{{"lundis", "08:30", "Réunion"}};
        QVERIFY(ProfileWrites::rows(ProfileFile(files, home() + "Marie.dvk"), own));
        // The profile bytes are saved before the run, so the last comparison proves the refusal
        // wrote nothing at all, not only that it added no records.
        const QByteArray before = files.readAll(home() + "Marie.dvk").value();
        const QString path = dir.path() + QStringLiteral("/refuse.ics");
        // The calendar is written into the temporary folder rather than taken from the fixtures,
        // so each row's bytes can be built in code.
        QVERIFY(files.writeAtomically(path, calendar));

        const Run result = run({QStringLiteral("--importer"), path});
        // With nothing imported there is no alert to echo, so standard output stays empty.
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.output, QString());
        QVERIFY2(result.error.startsWith(QStringLiteral("ilvane : rien n'est importé")),
                 qPrintable(result.error));
        // Only refusals that hold %1 name the path; the others are searched for as given.
        QVERIFY2(result.error.contains(refusal.contains("%1") ? refusal.arg(path) : refusal),
                 qPrintable(result.error));
        QCOMPARE(files.readAll(home() + "Marie.dvk").value(), before);
    }

    // A calendar that would add launches is refused, each launch named, unless the user says to take them.
    void launchesNeedTheirOption() {
        // Two of the three rows are launches, a shutdown and a program start, and the third is
        // plain text; the refusal later lists exactly those two.
        const QList<AlertRow> own{{"Tous", "Start", "Lancer:{:ShutDown:}"},
                                  {"16/12/26", "07:00", "Lancer:/usr/bin/firefox --private"},
                                  {"lundis", "09:00", "Café"}};
        QVERIFY(ProfileWrites::rows(ProfileFile(files, home() + "Marie.dvk"), own));
        const QString calendar = dir.path() + QStringLiteral("/actions.ics");
        // The calendar comes from the program's own export of Marie.dvk, the case the refusal
        // message points the user to.
        QCOMPARE(run({QStringLiteral("--exporter"), calendar}).exitCode, 0);
        // Switching to Paul.dvk makes the import target a profile that does not exist yet, so its
        // absence after the refusal shows that nothing was created.
        makeActive(QStringLiteral("Paul.dvk"));

        const Run refused = run({QStringLiteral("--importer"), calendar});
        QCOMPARE(refused.exitCode, 2);
        QCOMPARE(refused.output, QString());
        QCOMPARE(
            refused.error,
            QStringLiteral("ilvane : rien n'est importé : le calendrier « %1 » ajouterait 2 ilvane(s) qui "
                           "lancent un programme, ouvrent un fichier ou agissent sur l'ordinateur :\n"
                           "  - Tous | Start : Arrêt de l'ordinateur\n"
                           "  - 16/12/26 | 07:00 : Lancement de /usr/bin/firefox --private\n"
                           "Pour les importer, si ce calendrier vient de votre propre exportation, ajoutez "
                           "--accepter-lancements.\n")
                .arg(calendar));
        QVERIFY(!QFile::exists(home() + "Paul.dvk"));

        const Run accepted =
            run({QStringLiteral("--importer"), calendar, QStringLiteral("--accepter-lancements")});
        QCOMPARE(accepted.exitCode, 0);
        // With the option, Paul.dvk comes out equal to Marie.dvk byte for byte, launches included.
        QCOMPARE(files.readAll(home() + "Paul.dvk").value(), files.readAll(home() + "Marie.dvk").value());
    }

    // Whatever a calendar's texts hold, the terminal is shown visible escapes, never the characters
    // themselves: no line of the program's can be hidden or faked.
    void outsideTextsShowTheirControlCharacters() {
        const QString path = dir.path() + QStringLiteral("/piege.ics");
        // The first summary holds the iCalendar escape \n, which must be printed as the two
        // characters backslash and n; the second holds an ESC sequence and a bare carriage return
        // followed by text that imitates the program's own report line.
        QVERIFY(files.writeAtomically(
            path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                  "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20270301T090000\r\nSUMMARY:Un\\nDeux\r\nEND:VEVENT\r\n"
                  "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20270301T090000\r\nSUMMARY:Effacé\x1b[2K\rilvane : 0 "
                  "ilvane\r\nEND:VEVENT\r\n"
                  "END:VCALENDAR\r\n"));
        const Run result = run({QStringLiteral("--importer"), path});
        // Exit code 3: the first event is imported and the one holding control characters is left
        // out.
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.output, QStringLiteral("  01/03/27 | 09:00 | Un\\nDeux\n"
                                               "1 ilvane(s) importée(s) dans le profil « Marie.dvk ».\n"));
        // ESC is shown as the visible escape \e, and where the carriage return stood the expected
        // text has a space, so the imitated report stays inside the quoted summary.
        QVERIFY2(result.error.contains(
                     QStringLiteral("  - « Effacé\\e[2K ilvane : 0 ilvane » du 01/03/27 à 09:00 : le texte "
                                    "contient le caractère de contrôle « \\e »")),
                 qPrintable(result.error));
        // Every character printed on either stream is checked, and the only control character
        // allowed is the newline that ends each line.
        for (const QString& printed : {result.output, result.error})
            QVERIFY(std::none_of(printed.cbegin(), printed.cend(),
                                 [](QChar c) { return c.category() == QChar::Other_Control && c != '\n'; }));
    }

    // A profile that cannot take them all refuses the whole calendar.
    void aFullProfileRefusesTheCalendar() {
        // MaxAlerts rows fill the profile; the expected message gives that limit as 32767.
        QList<AlertRow> full(ProfileFile::MaxAlerts, AlertRow{"Tous", "Start", "Plein"});
        QVERIFY(ProfileWrites::rows(ProfileFile(files, home() + "Marie.dvk"), full));
        // The phone calendar brings two alerts, and even two more than the limit cause the whole
        // import to be refused, with exit code 2.
        const Run result = run({QStringLiteral("--importer"), fixture(QStringLiteral("phone-export.ics"))});
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(
            result.error,
            QStringLiteral("ilvane : rien n'est importé : Le profil compte 32767 ilvane(s) : il ne "
                           "peut pas en recevoir 2 de plus, au-delà des 32767 qu'il peut tenir. Rien n'a "
                           "été ajouté.\n"));
    }

    // Exported by one command, imported by another into an empty profile: the same records, byte for byte.
    void exportThenImportGivesTheSameRecords() {
        // The rows cover a whole-day start, a dated start, a weekly alert at midnight and a text
        // with an embedded CRLF, and each must survive the round trip unchanged.
        const QList<AlertRow> own{{"Tous", "Start", "Bonjour"},
                                  {"25/12/26", "Start", "Noël"},
                                  {"mardis", "00:00", "Marché"},
                                  {"15/12/26", "14:30", "Dentiste\r\nCarte vitale"}};
        QVERIFY(ProfileWrites::rows(ProfileFile(files, home() + "Marie.dvk"), own));
        const Run exported = run({QStringLiteral("--exporter"), dir.path() + QStringLiteral("/marie.ics")});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY2(
            exported.output.startsWith(QStringLiteral("4 ilvane(s) du profil « Marie.dvk » exportée(s)")),
            qPrintable(exported.output));
        // The exported file starts with BEGIN:VCALENDAR and a CRLF line end.
        QVERIFY(files.readAll(dir.path() + "/marie.ics").value().startsWith("BEGIN:VCALENDAR\r\n"));

        // Vide.dvk does not exist, so the import fills an empty profile whose bytes can be
        // compared with the source profile.
        makeActive(QStringLiteral("Vide.dvk"));
        const Run imported = run({QStringLiteral("--importer"), dir.path() + QStringLiteral("/marie.ics")});
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(files.readAll(home() + "Vide.dvk").value(), files.readAll(home() + "Marie.dvk").value());
    }

    // An alert no editor could have written is left out of the calendar and named; the exit code says so.
    void anExportThatLeavesOut() {
        // 31/02/04 names a date that does not exist, so only the weekly row is exported, and the
        // one left out is reported by its position, n° 1.
        const QList<AlertRow> own{{"31/02/04", "Start", "Jamais"}, {"lundis", "08:30", "Réunion"}};
        QVERIFY(ProfileWrites::rows(ProfileFile(files, home() + "Marie.dvk"), own));
        const QString calendar = dir.path() + QStringLiteral("/marie.ics");
        const Run exported = run({QStringLiteral("--exporter"), calendar});
        QCOMPARE(exported.exitCode, 3);
        QCOMPARE(
            exported.output,
            QStringLiteral("1 ilvane(s) du profil « Marie.dvk » exportée(s) dans « %1 ».\n").arg(calendar));
        QCOMPARE(exported.error,
                 QStringLiteral("ilvane : 1 ilvane(s) laissée(s) de côté, que l'éditeur d'Ilvane n'aurait "
                                "pas pu écrire :\n"
                                "  - Ilvane n° 1 « 31/02/04 | Start | Jamais » : La date « 31/02/04 » "
                                "n'existe pas.\n"));
    }

    // A user who has never started Ilvane: an empty calendar, and the reason it is empty.
    void anExportBeforeAnyStart() {
        // Removing home() leaves neither a profile nor the program folder, as before any start.
        QDir(home()).removeRecursively();
        const QString calendar = dir.path() + QStringLiteral("/vide.ics");
        const Run exported = run({QStringLiteral("--exporter"), calendar});
        QCOMPARE(exported.exitCode, 0);
        QCOMPARE(exported.output,
                 QStringLiteral("0 ilvane(s) du profil « Marie.dvk » exportée(s) dans « %1 » (ce profil "
                                "n'existe pas encore).\n")
                     .arg(calendar));
        QCOMPARE(exported.error, QString());
        QVERIFY(files.readAll(calendar).value().startsWith("BEGIN:VCALENDAR\r\n"));
        // The export must not create the program folder along the way.
        QVERIFY(!QFileInfo::exists(home()));
    }

    void theHelpNamesThem() {
        // The help text is read from the standard output of a run with --help.
        const QString help = run({QStringLiteral("--help")}).output;
        // Each option on its line, its description in the column of the longest option.
        for (const char* line : {R"(\n  --exporter FICHIER\.ics +Exporte les ilvanes du profil actif)",
                                 R"(\n  --importer FICHIER\.ics +Ajoute au profil actif les ilvanes)",
                                 R"(\n  --accepter-lancements +Avec --importer : accepte les lancements)"})
            QVERIFY2(help.contains(QRegularExpression(QString::fromLatin1(line))), qPrintable(help));
        // Besides the options, the help must sum up the exit codes.
        QVERIFY2(help.contains(
                     QStringLiteral("Codes de sortie : 0 tout est importé (exporté) ; 3 une partie l'est")),
                 qPrintable(help));
    }

    // Each row gives the arguments, the expected exit code and a fragment of the error message.
    void mistakes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("both at once")
            << QStringList{"--importer", "a.ics", "--exporter", "b.ics"} << 2 << "ne vont pas ensemble";
        QTest::newRow("launches accepted for no import")
            << QStringList{"--exporter", "b.ics", "--accepter-lancements"} << 2
            << "l'option « --accepter-lancements » va avec --importer";
        // A calendar that cannot be read gives code 1, the code for a file not read, whereas the
        // argument mistakes are refusals with code 2.
        QTest::newRow("no such calendar") << QStringList{"--importer", "absent.ics"} << 1 << "lecture de « ";
        QTest::newRow("no file named") << QStringList{"--exporter"} << 2 << "attend une valeur";
    }
    void mistakes() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        // None of these mistakes may create the active profile.
        QVERIFY(!QFile::exists(home() + "Marie.dvk"));
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCalendarCommands)
#include "tst_calendarcommands.moc"
