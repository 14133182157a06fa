#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "store/alertrow.h"
#include "store/ilvanesettings.h"
#include "store/profilefile.h"
#include "support/profilewrites.h"
#include "support/programrun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// "--exporter" and "--importer" on the real binary, without a display: they work on the active profile
// of the program's folder ($ILVANE_HOME) and end, with their report in French.
class TestCalendarCommands : public QObject {
    Q_OBJECT

    using Run = ProgramRun;

    QTemporaryDir dir;
    LinuxFileSystem files;

    QString home() const { return dir.path() + QStringLiteral("/home/"); }
    QString config() const { return dir.path() + QStringLiteral("/config"); }
    static QString fixture(const QString& name) {
        return QStringLiteral(ILVANE_TEST_DATA "/calendar/") + name;
    }

    Run run(const QStringList& arguments) const {
        return ProgramRun::of(arguments, [this](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("ILVANE_HOME"), home());
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        });
    }

    // Makes `name` the active profile, as the Profils page's association stores it.
    void makeActive(const QString& name) {
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
        IniSettingsStore settings(files, IniSettingsStore::Locations::fromEnvironment());
        QVERIFY(IlvaneSettings(settings).setProfil(name));
    }

private slots:
    void init() {
        QDir(dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(home()));
        QVERIFY(QDir().mkpath(config()));
        makeActive(QStringLiteral("Marie.dvk"));
    }

    void importAddsToTheActiveProfile() {
        const QList<AlertRow> own{{"Tous", "Start", "Bonjour"}};
        QVERIFY(!ProfileWrites::rows(ProfileFile(files, home() + "Marie.dvk"), own));
        const Run result = run({QStringLiteral("--importer"), fixture(QStringLiteral("phone-export.ics"))});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.output, QStringLiteral("  10/07/26 | 08:30 | Train pour Lyon\n"
                                               "  jours | 07:15 | Médicaments\n"
                                               "2 ilvane(s) importée(s) dans le profil « Marie.dvk ».\n"));
        const ProfileContents contents = ProfileFile(files, home() + "Marie.dvk").read();
        QCOMPARE(contents.records.size(), 3);
        QCOMPARE(contents.records[2], AlertRecord::fromTexts("jours", "07:15", "Médicaments"));
    }

    void refusedCalendarsChangeNothing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("monthly") << "monthly.ics"
                                 << "  - Événement n° 1 « Payer le loyer » : répétition";
        QTest::newRow("emoji") << "emoji.ics"
                               << "  - Événement n° 1 « Anniversaire de Léa 🎂 » : caractères";
        QTest::newRow("400 characters") << "long-summary.ics"
                                        << "  - Événement n° 1 « Préparer la réunion";
    }
    void refusedCalendarsChangeNothing() {
        QFETCH(QString, file);
        QFETCH(QString, refusal);
        const QList<AlertRow> own{{"lundis", "08:30", "Réunion"}};
        QVERIFY(!ProfileWrites::rows(ProfileFile(files, home() + "Marie.dvk"), own));
        const QByteArray before = files.readAll(home() + "Marie.dvk").data;

        const Run result = run({QStringLiteral("--importer"), fixture(file)});
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.output, QString());
        QVERIFY2(result.error.startsWith(QStringLiteral("ilvane : rien n'est importé")),
                 qPrintable(result.error));
        QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
        QCOMPARE(files.readAll(home() + "Marie.dvk").data, before);
    }

    // Exported by one command, imported by another into an empty profile: the same records, byte for byte.
    void exportThenImportGivesTheSameRecords() {
        const QList<AlertRow> own{{"Tous", "Start", "Lancer:{:ShutDown:}"},
                                  {"25/12/26", "Start", "Noël"},
                                  {"mardis", "00:00", "Jouer:/home/marie/réveil.ogg"},
                                  {"15/12/26", "14:30", "Dentiste\r\nCarte vitale"}};
        QVERIFY(!ProfileWrites::rows(ProfileFile(files, home() + "Marie.dvk"), own));
        const Run exported = run({QStringLiteral("--exporter"), dir.path() + QStringLiteral("/marie.ics")});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY2(
            exported.output.startsWith(QStringLiteral("4 ilvane(s) du profil « Marie.dvk » exportée(s)")),
            qPrintable(exported.output));
        QVERIFY(files.readAll(dir.path() + "/marie.ics").data.startsWith("BEGIN:VCALENDAR\r\n"));

        makeActive(QStringLiteral("Vide.dvk"));
        const Run imported = run({QStringLiteral("--importer"), dir.path() + QStringLiteral("/marie.ics")});
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(files.readAll(home() + "Vide.dvk").data, files.readAll(home() + "Marie.dvk").data);
    }

    void theHelpNamesThem() {
        const QString help = run({QStringLiteral("--help")}).output;
        QVERIFY2(
            help.contains(QStringLiteral("\n  --exporter FICHIER.ics  Exporte les ilvanes du profil actif")),
            qPrintable(help));
        QVERIFY2(
            help.contains(QStringLiteral("\n  --importer FICHIER.ics  Ajoute au profil actif les ilvanes")),
            qPrintable(help));
    }

    void mistakes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("both at once")
            << QStringList{"--importer", "a.ics", "--exporter", "b.ics"} << 2 << "ne vont pas ensemble";
        QTest::newRow("no such calendar") << QStringList{"--importer", "absent.ics"} << 1 << "lecture de « ";
        QTest::newRow("no profile to export") << QStringList{"--exporter", "b.ics"} << 1 << "n'existe pas";
        QTest::newRow("no file named") << QStringList{"--exporter"} << 2 << "attend une valeur";
    }
    void mistakes() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QVERIFY(!QFile::exists(home() + "Marie.dvk"));
    }
};

QTEST_GUILESS_MAIN(TestCalendarCommands)
#include "tst_calendarcommands.moc"
