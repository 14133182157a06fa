/*
 * Runs the real ilvane binary with the commands --ajouter, --liste and --supprimer against a
 * throwaway home. The tests check exit codes, standard output, standard error and the profile
 * file's bytes. Before each test, init() empties the temporary root, creates the program folder
 * and stores essai.dvk as the active profile in the test's own user.ini. run() goes through
 * ProgramRun, with adjust() pointing HOME, ILVANE_HOME and the XDG folders into that root.
 * adjust() also aims the session bus at a socket path that is never created. environment() builds
 * the same setup for processes started by hand.
 */
#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "store/ilvanesettings.h"
#include "store/profilefile.h"
#include "support/folderlockholder.h"
#include "support/programrun.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The alert commands of the command line on the real binary, with no program running and no display:
// the active profile's file is changed directly, and anything refused leaves it as it was.
class TestAlertCommands : public QObject {
    Q_OBJECT

    using Run = ProgramRun;

    // One temporary root serves the whole test object. init() empties it before each test, so the
    // tests share the path but not the files.
    QTemporaryDir root;
    LinuxFileSystem files;

    QString appFolder() const { return root.filePath(QStringLiteral("ilvane")); }
    QString configHome() const { return root.filePath(QStringLiteral("config")); }
    QString profilePath(const QString& name) const { return appFolder() + QLatin1Char('/') + name; }
    // Raw bytes are compared, so a refused command must leave the file identical byte for byte.
    QByteArray bytesOf(const QString& name) { return files.readAll(profilePath(name)).value(); }

    void storeActiveProfile(const QString& name) {
        // These paths match what adjust() sets: user.ini and classes.ini under the config home,
        // and machine.ini under etc/ilvane, inside the etc folder that XDG_CONFIG_DIRS names.
        IniSettingsStore::Locations locations;
        locations.userFile = configHome() + QStringLiteral("/ilvane/user.ini");
        locations.classesFile = configHome() + QStringLiteral("/ilvane/classes.ini");
        locations.machineFile = root.filePath(QStringLiteral("etc/ilvane/machine.ini"));
        locations.autostartFile = configHome() + QStringLiteral("/autostart/ilvane.desktop");
        // Only the ProfilPath value is written here. essai.dvk itself does not exist until a
        // command adds to it.
        IniSettingsStore(files, locations).write(IlvaneSettings::ProfilPath, name);
    }

    void adjust(QProcessEnvironment& environment) const {
        // No session bus either: no program can be reached, the file is changed directly.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + root.filePath(QStringLiteral("no-bus")));
        environment.insert(QStringLiteral("HOME"), root.path());
        environment.insert(QStringLiteral("ILVANE_HOME"), appFolder());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), root.filePath(QStringLiteral("etc")));
    }

    Run run(const QStringList& arguments) {
        return ProgramRun::of(arguments, [this](QProcessEnvironment& environment) { adjust(environment); });
    }

    // The environment of a run, for commands started side by side.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing the display variables keeps each hand-started command off any display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        adjust(environment);
        return environment;
    }

private slots:
    void init() {
        // removeRecursively() deletes the root folder as well; mkpath() below recreates it
        // together with the program folder.
        QDir(root.path()).removeRecursively();
        QDir().mkpath(appFolder());
        storeActiveProfile(QStringLiteral("essai.dvk"));
    }

    void addListAndRemoveOnTheActiveProfile() {
        // A real newline in the message is stored as \r\n and listed as the two characters \n, as
        // the checks below show.
        Run added = run({"--ajouter", "25/12/26", "08:30", "Noël\nen famille"});
        QCOMPARE(added.exitCode, 0);
        // Each --ajouter prints the new alert's number, counting from 1 in the file.
        QCOMPARE(added.output, QStringLiteral("1\n"));
        // "jours" and "00:00" with --lancer are stored as Tous, Start and Lancer:/usr/bin/xterm.
        // The surrounding spaces of the path are dropped (see records[1]).
        added = run({"--ajouter", "jours", "00:00", "--lancer", " /usr/bin/xterm "});
        QCOMPARE(added.exitCode, 0);
        QCOMPARE(added.output, QStringLiteral("2\n"));
        QCOMPARE(run({"--ajouter", "mercredis", "04:44", "--jouer", "/tmp/a b.ogg"}).exitCode, 0);

        const QList<AlertRecord> records =
            ProfileFile(files, profilePath(QStringLiteral("essai.dvk"))).read()->records;
        QCOMPARE(records.size(), 3);
        // Whole records are compared through AlertRecord::fromTexts, so the stored forms are
        // checked, not the typed ones.
        QCOMPARE(records[0], AlertRecord::fromTexts(QStringLiteral("25/12/26"), QStringLiteral("08:30"),
                                                    QStringLiteral("Noël\r\nen famille")));
        QCOMPARE(records[1], AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"),
                                                    QStringLiteral("Lancer:/usr/bin/xterm")));
        QCOMPARE(records[2], AlertRecord::fromTexts(QStringLiteral("mercredis"), QStringLiteral("04:44"),
                                                    QStringLiteral("Jouer:/tmp/a b.ogg")));

        const Run listed = run({"--liste"});
        QCOMPARE(listed.exitCode, 0);
        // Each listed line is the number, a tab, then date | time | message.
        QCOMPARE(listed.output, QStringLiteral("1\t25/12/26 | 08:30 | Noël\\nen famille\n"
                                               "2\tTous | Start | Lancer:/usr/bin/xterm\n"
                                               "3\tmercredis | 04:44 | Jouer:/tmp/a b.ogg\n"));

        const Run removed = run({"--supprimer", "2"});
        QCOMPARE(removed.exitCode, 0);
        // --supprimer prints the removed line with its old number. The listing after it numbers
        // from 1 again, so the third alert becomes 2.
        QCOMPARE(removed.output, QStringLiteral("2\tTous | Start | Lancer:/usr/bin/xterm\n"));
        QCOMPARE(run({"--liste"}).output, QStringLiteral("1\t25/12/26 | 08:30 | Noël\\nen famille\n"
                                                         "2\tmercredis | 04:44 | Jouer:/tmp/a b.ogg\n"));
    }

    // Without a stored profile, the start-up's default: the login name + ".dvk".
    void withoutAStoredProfileTheDefaultOneIsUsed() {
        // Removing user.ini takes away the stored ProfilPath, so the binary falls back to its
        // default profile.
        QFile::remove(configHome() + QStringLiteral("/ilvane/user.ini"));
        QCOMPARE(run({"--ajouter", "Tous", "Start", "x"}).exitCode, 0);
        const QStringList profiles = QDir(appFolder()).entryList({QStringLiteral("*.dvk")});
        QCOMPARE(profiles.size(), 1);
        // The test does not know the login name. It only checks that one profile was made and that
        // it is not essai.dvk.
        QVERIFY2(profiles.first() != QStringLiteral("essai.dvk"), qPrintable(profiles.first()));
    }

    // A profile written by anyone may hold control characters: the listing shows them as escapes, so that
    // none can hide a line or fake one, and a zero byte does not end the listing early.
    void aCraftedTextCannotHideOrFakeALine() {
        // Windows-1252 bytes, as profiles hold them; a zero byte after the text, before the blanks.
        QByteArray message = QStringLiteral("Réunion\r\nilvane : fausse ligne\rcaché\x1b[2Kici")
                                 .toLatin1()
                                 .leftJustified(AlertRecord::MessageWidth, ' ');
        // The text is 43 bytes in Latin-1, so byte 50 of the field is padding that becomes a zero
        // byte.
        message[50] = '\0';
        // A header record announcing two records, then two records that each hold the 14-byte
        // "jours    08:00" followed by the padded message.
        QByteArray profile = ProfileFile::headerRecord(2).toBytes();
        for (int i = 0; i < 2; ++i)
            profile += QByteArray("jours    08:00") + message;
        QVERIFY(files.writeAtomically(profilePath(QStringLiteral("essai.dvk")), profile));

        const Run listed = run({"--liste"});
        QCOMPARE(listed.exitCode, 0);
        const QString shown =
            QStringLiteral("jours | 08:00 | Réunion\\nilvane : fausse ligne\\rcaché\\e[2Kici");
        // Two line feeds for two records: none of the text's \r, \n or escape characters reaches
        // the output raw.
        QCOMPARE(listed.output.count(QLatin1Char('\n')), 2);
        QVERIFY2(listed.output.startsWith(QStringLiteral("1\t") + shown), qPrintable(listed.output));
        QVERIFY2(listed.output.contains(QStringLiteral("\\x00")), qPrintable(listed.output));

        // The line printed by --supprimer is escaped the same way as the listing.
        const Run removed = run({"--supprimer", "1"});
        QCOMPARE(removed.exitCode, 0);
        QCOMPARE(removed.output.count(QLatin1Char('\n')), 1);
        QVERIFY2(removed.output.startsWith(QStringLiteral("1\t") + shown), qPrintable(removed.output));
    }

    // Twenty scripts at once: each alert written once, each number given once.
    void writersAtTheSameTimeLoseNothing() {
        // QProcess cannot be copied, so the list holds shared pointers and each process keeps its
        // address.
        QList<std::shared_ptr<QProcess>> commands;
        for (int i = 1; i <= 20; ++i) {
            auto command = std::make_shared<QProcess>();
            // All twenty start before any is waited on, so their runs overlap.
            command->setProcessEnvironment(environment());
            command->start(QStringLiteral(ILVANE_BINARY),
                           {"--ajouter", "jours", "09:00", QStringLiteral("Alerte %1").arg(i)});
            commands.append(command);
        }
        QSet<QString> numbers;
        for (const auto& command : commands) {
            // Each process gets up to 60 seconds, since twenty of them were started together.
            QVERIFY(command->waitForFinished(60000));
            QCOMPARE(command->exitCode(), 0);
            numbers.insert(QString::fromUtf8(command->readAllStandardOutput()).trimmed());
        }
        // Twenty distinct numbers equal to 1 to 20 show that no two writers got the same number.
        // Twenty distinct messages in the file show that no write overwrote another.
        QCOMPARE(numbers.size(), 20);
        QSet<QString> expected;
        for (int i = 1; i <= 20; ++i)
            expected.insert(QString::number(i));
        QCOMPARE(numbers, expected);
        QSet<QString> messages;
        const ProfileContents written =
            ProfileFile(files, profilePath(QStringLiteral("essai.dvk"))).read().value();
        for (const AlertRecord& record : written.records)
            messages.insert(record.MessageField.trimmed());
        QCOMPARE(messages.size(), 20);
    }

    // Another writer keeps the profile's folder longer than a script waits: the script says so, changes
    // nothing and ends with the code of a profile that could not be reached.
    void aWriterThatCannotGetTheLockChangesNothing() {
        // A first alert makes the file exist, so there are bytes to compare after the refusal.
        QCOMPARE(run({"--ajouter", "lundis", "09:00", "Déjà là"}).exitCode, 0);
        const QByteArray before = bytesOf(QStringLiteral("essai.dvk"));
        // FolderLockHolder takes the program folder's lock in this test process; held() confirms
        // it before the run.
        FolderLockHolder holder(appFolder());
        QVERIFY(holder.held());

        const Run refused = run({"--ajouter", "Tous", "Start", "Trop tard"});
        // The lock is released as soon as the run is over, before any check.
        holder.release();
        // Exit code 1 marks a profile that could not be reached, unlike the 2 of the refusals
        // below.
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.error, QStringLiteral("ilvane : Le profil « essai.dvk » ne peut pas être modifié "
                                               "maintenant : un autre programme le modifie en ce moment.\n"
                                               "Rien n'a été modifié ; réessayez dans un instant.\n"));
        QCOMPARE(bytesOf(QStringLiteral("essai.dvk")), before);
    }

    // What the command line adds to the editor's refusals (whose table is AlertTexts'): the reason on
    // standard error, the code 2, the file untouched; and the refusals of the command line's own shape.
    void refusalsLeaveTheFileUntouched_data() {
        // Each row gives the arguments and the message expected after "ilvane : ". Only the start
        // of standard error is checked, so more text may follow that line.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error"); // what standard error says after "ilvane : "

        QTest::newRow("no date") << QStringList{"--ajouter", "", "08:00", "x"}
                                 << QStringLiteral("Veillez saisir votre date.");
        // Each row's test adds one alert before it runs, hence "il en compte 1".
        QTest::newRow("no such alert")
            << QStringList{"--supprimer", "7"}
            << QStringLiteral("Il n'y a pas d'ilvane n° 7 dans le profil (il en compte 1).");
        QTest::newRow("a message without its time")
            << QStringList{"--ajouter", "Tous", "x"}
            << QStringLiteral("--ajouter attend DATE HEURE MESSAGE (le message entre guillemets)");
        QTest::newRow("a launch with a message too")
            << QStringList{"--ajouter", "Tous", "Start", "x", "--lancer", "/bin/true"}
            << QStringLiteral("--ajouter attend DATE HEURE avant --lancer CHEMIN");
        QTest::newRow("a launch alone") << QStringList{"--lancer", "/bin/true"}
                                        << QStringLiteral("l'option « --lancer » va avec --ajouter");
        QTest::newRow("both launches")
            << QStringList{"--ajouter", "Tous", "Start", "--lancer", "/bin/true", "--jouer", "/tmp/a.ogg"}
            << QStringLiteral("choisissez --lancer ou --jouer, pas les deux");
        QTest::newRow("two commands")
            << QStringList{"--liste", "--supprimer", "1"}
            << QStringLiteral("choisissez une seule des options --ajouter, --liste et "
                              "--supprimer");
        QTest::newRow("not a number")
            << QStringList{"--supprimer", "un"}
            << QStringLiteral("« un » n'est pas un numéro d'ilvane : --supprimer attend "
                              "le numéro que donne --liste");
        QTest::newRow("a list with an argument")
            << QStringList{"--liste", "tout"} << QStringLiteral("argument inattendu « tout »");
    }
    void refusalsLeaveTheFileUntouched() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        // Each row starts from a file holding one alert, which must stay unchanged whatever is
        // refused.
        QCOMPARE(run({"--ajouter", "lundis", "09:00", "Déjà là"}).exitCode, 0);
        const QByteArray before = bytesOf(QStringLiteral("essai.dvk"));

        const Run refused = run(arguments);
        // Every refusal here ends with code 2 and prints nothing on standard output.
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.error.startsWith(QStringLiteral("ilvane : ") + error + QLatin1Char('\n')),
                 qPrintable(refused.error));
        QCOMPARE(refused.output, QString());
        QCOMPARE(bytesOf(QStringLiteral("essai.dvk")), before);
    }
};

// QTEST_GUILESS_MAIN creates no GUI application: the tests only start the binary and read files.
QTEST_GUILESS_MAIN(TestAlertCommands)
#include "tst_alertcommands.moc"
