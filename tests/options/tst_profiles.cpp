/*
 * Tests the Profils page's management of profile files: listing the .dvk files of the program
 * folder, creating a profile from a typed name, deleting one after a Yes/No question and
 * associating one so it becomes the profile in use. Each test builds an OptionsFixture, writes
 * profiles, starts the main window and opens the options, queues typed names or answers for the
 * fake dialogs, clicks a named control, then checks the listed names, the files on disk, the
 * stored setting, the fixture's state and the recorded messages. Failures are provoked through the
 * fake file system's failAt and errorNumber or through real folder permissions, and the messages
 * are compared with systemErrorText for the expected errno.
 */
#include "optionsfixture.h"

#include "editor/alertlistframe.h"
#include "options/filelistbox.h"
#include "store/ilvanesettings.h"
#include "store/maincaption.h"

#include <QLabel>
#include <QTreeView>

#include <cerrno>
#include <unistd.h>

namespace {

// Dates in 2004; the alert list pads the date column, so "lundis" shows as "lundis   " in
// associatingSwitchesTheListAndTheScheduler.
const QList<AlertRow> workAlerts = {
    {QStringLiteral("01/01/04"), QStringLiteral("10:00"), QStringLiteral("Réunion d'équipe")},
    {QStringLiteral("lundis"), QStringLiteral("09:15"), QStringLiteral("Rapport de la semaine")},
};

// Appended to each refusal of a name with unusable characters; messages are compared exactly, so
// its text must stay exactly as shown.
const QString unusableNameAdvice = QStringLiteral("Verifiez que le nom ne contient pas ces caractères : \r\n"
                                                  "* / \\ : ; ? ! § % µ $ £ ¤ { } ( ) etc...");

} // namespace

class ProfilesTest : public QObject {
    Q_OBJECT

private:
    // The main window with a second profile "Travail.dvk" beside the user's, the Profils page open.
    static void startWithTwoProfiles(OptionsFixture& f) {
        // Marie.dvk, with one alert, is the profile in use after start; Travail.dvk has two, so
        // switching to it takes the list from 1 row to 2.
        f.writeProfile(QStringLiteral("Marie.dvk"), {{QStringLiteral("02/02/04"), QStringLiteral("08:00"),
                                                      QStringLiteral("Appeler Paul")}});
        f.writeProfile(QStringLiteral("Travail.dvk"), workAlerts);
        f.start();
        f.openPage(QStringLiteral("OptSession"));
    }
    static FileListBox* profileList(OptionsFixture& f) { return f.profileList(); }
    // Item texts in the order the list shows them, so comparisons also check the list's sorting.
    static QStringList listed(OptionsFixture& f) {
        QStringList names;
        for (int i = 0; i < profileList(f)->count(); ++i)
            names << profileList(f)->item(i)->text();
        return names;
    }

private slots:
    void theListShowsTheVisibleProfileFiles() {
        OptionsFixture f;
        // Of these, only Travail.dvk is listed: a dot file, a .txt file and a .dvk inside a folder
        // named ancien.dvk stay out, while Marie.dvk appears although it is not written here.
        f.writeFile(QStringLiteral("Travail.dvk"));
        f.writeFile(QStringLiteral(".cache.dvk"));
        f.writeFile(QStringLiteral("notes.txt"));
        f.writeFile(QStringLiteral("ancien.dvk/inside.dvk"));
        f.start();
        f.openOptions();
        QCOMPARE(listed(f), (QStringList{"Marie.dvk", "Travail.dvk"}));

        // A file written after the list was filled stays unseen until cmdActuSessions re-reads the
        // folder; the re-read list is sorted by name.
        f.writeFile(QStringLiteral("Famille.dvk"));
        QCOMPARE(listed(f).size(), 2);
        f.click(QStringLiteral("cmdActuSessions"));
        QCOMPARE(listed(f), (QStringList{"Famille.dvk", "Marie.dvk", "Travail.dvk"}));
    }

    void newProfile_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("createdFile"); // empty: none
        QTest::addColumn<QString>("message");     // empty: none

        // An empty optional stands for the input box being cancelled: no file and no message.
        QTest::newRow("cancelled") << std::optional<QString>() << ""
                                   << "";
        QTest::newRow("only blanks") << std::optional<QString>("   ") << ""
                                     << "";
        QTest::newRow("a name") << std::optional<QString>("Travail") << "Travail.dvk"
                                << "";
        // Blanks around a name are kept in the file name, while a name of blanks only creates
        // nothing and shows no message.
        QTest::newRow("blanks kept") << std::optional<QString>(" Famille ") << " Famille .dvk"
                                     << "";
        QTest::newRow("accents") << std::optional<QString>("Été 2004") << "Été 2004.dvk"
                                 << "";
        QTest::newRow("a slash") << std::optional<QString>("../dehors") << ""
                                 << "Impossible de créer un fichier \"../dehors.dvk\",\r\n" +
                                        unusableNameAdvice;
        QTest::newRow("a backslash") << std::optional<QString>("a\\b") << ""
                                     << "Impossible de créer un fichier \"a\\b.dvk\",\r\n" +
                                            unusableNameAdvice;
        // ".dvk" is appended to the name as typed, so ".." shows as "...dvk" in the message.
        QTest::newRow("dot dot") << std::optional<QString>("..") << ""
                                 << "Impossible de créer un fichier \"...dvk\",\r\n" + unusableNameAdvice;
        QTest::newRow("a control character")
            << std::optional<QString>("ab\ncd") << ""
            << "Impossible de créer un fichier \"ab\ncd.dvk\",\r\n" + unusableNameAdvice;
        // Typing the name of the profile in use is refused with a message instead of overwriting
        // that profile.
        QTest::newRow("the profile in use") << std::optional<QString>("Marie") << ""
                                            << "Impossible de créer un fichier \"Marie.dvk\",\r\n"
                                               "un profil Ilvane porte déjà ce nom.\r\n"
                                               "Choisissez un autre nom pour ne pas effacer ses ilvanes.";
    }
    void newProfile() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, createdFile);
        QFETCH(QString, message);
        OptionsFixture f;
        f.writeProfile(QStringLiteral("Marie.dvk"), workAlerts);
        f.start();
        f.openOptions();
        // The folder's entries before the click; afterwards they must be these plus createdFile at
        // most, so no temporary file is left behind.
        const QStringList before = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QByteArray activeProfile = f.fake.files.readAll(f.file("Marie.dvk")).value();
        f.fake.dialogs.inputs.push_back(answer);

        f.click(QStringLiteral("cmdNewSession"));

        QCOMPARE(f.fake.dialogs.prompts,
                 QStringList{
                     QStringLiteral("Nouveau Profil Ilvane Premium|Tapez le nom de votre profil Ilvane :")});
        QStringList expected = before;
        if (!createdFile.isEmpty()) {
            // A new profile's content is just "0\r\n", and the list shows it at once.
            QCOMPARE(f.fake.files.readAll(f.file(createdFile)).value(), QByteArray("0\r\n"));
            QVERIFY(listed(f).contains(createdFile));
            expected << createdFile;
        }
        QStringList after = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        after.sort();
        expected.sort();
        QCOMPARE(after, expected);
        // The "../dehors" row must not have created a file beside the program folder.
        QVERIFY(!QFile::exists(f.dir.path() + "/../dehors.dvk"));
        // The profile in use keeps its bytes whatever name is typed, its own included.
        QCOMPARE(f.fake.files.readAll(f.file("Marie.dvk")).value(), activeProfile);

        if (message.isEmpty()) {
            QVERIFY(f.fake.dialogs.messages.isEmpty());
        } else {
            QCOMPARE(f.fake.dialogs.messages.size(), 1);
            QCOMPARE(f.fake.dialogs.messages[0].text, message);
            QCOMPARE(f.fake.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        }
        // A new profile is not the one in use.
        QCOMPARE(f.fake.settings.read(IlvaneSettings::ProfilPath), QStringLiteral("Marie.dvk"));
        QCOMPARE(f.state.ProfileFileName, QStringLiteral("Marie.dvk"));
    }

    void aFailedCreationSaysWhy() {
        OptionsFixture f;
        f.start();
        f.openOptions();
        // The write fails at its flush with "no space left"; the message is the system's ENOSPC
        // text under the title "Erreur", and no file is left on disk or in the list.
        f.fake.files.failAt = LinuxFileSystem::WriteStep::Flush;
        f.fake.files.errorNumber = ENOSPC;
        f.fake.dialogs.inputs.push_back(QStringLiteral("Travail"));
        f.click(QStringLiteral("cmdNewSession"));

        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].text, systemErrorText(ENOSPC));
        QCOMPARE(f.fake.dialogs.messages[0].title, QStringLiteral("Erreur"));
        QVERIFY(!QFile::exists(f.file("Travail.dvk")));
        QVERIFY(!listed(f).contains(QStringLiteral("Travail.dvk")));
    }

    // A name that cannot become a profile file gets the reason: an existing profile is kept from harm, any
    // other failure is the system's own description.
    void aNameThatCannotBeCreatedSaysWhy_data() {
        QTest::addColumn<QString>("answer");
        // folderMode is an octal mode set on the program folder before the click: 0555 takes away
        // writing, 0666 takes away searching.
        QTest::addColumn<int>("folderMode"); // of the program's folder; 0: as it is
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("an existing profile") << "Travail" << 0
                                             << "Impossible de créer un fichier \"Travail.dvk\",\r\n"
                                                "un profil Ilvane porte déjà ce nom.\r\n"
                                                "Choisissez un autre nom pour ne pas effacer ses ilvanes."
                                             << Dialogs::defaultTitle();
        // Three hundred characters exceed the 255-byte name limit of common Linux file systems, so
        // the creation fails with ENAMETOOLONG.
        QTest::newRow("too long") << QString(300, QLatin1Char('a')) << 0 << systemErrorText(ENAMETOOLONG)
                                  << "Erreur";
        QTest::newRow("an unwritable folder") << "Famille" << 0555 << systemErrorText(EACCES) << "Erreur";
        QTest::newRow("a folder that may not be searched")
            << "Famille" << 0666 << systemErrorText(EACCES) << "Erreur";
    }
    void aNameThatCannotBeCreatedSaysWhy() {
        QFETCH(QString, answer);
        QFETCH(int, folderMode);
        QFETCH(QString, message);
        QFETCH(QString, title);
        OptionsFixture f;
        startWithTwoProfiles(f);
        const QStringList before = listed(f);
        const QByteArray work = f.fake.files.readAll(f.file("Travail.dvk")).value();
        f.fake.dialogs.inputs.push_back(answer);
        if (folderMode) {
            // Permissions do not hold back the superuser: the folder's refusal is then the file system's.
            if (::geteuid() == 0) {
                f.fake.files.failAt = LinuxFileSystem::WriteStep::CreateTemporary;
                f.fake.files.errorNumber = EACCES;
            }
            // The folder's mode is changed for real; for the superuser the fake's EACCES set above
            // stands in for the refusal.
            QVERIFY(QFile::setPermissions(f.dir.path(), QFile::Permissions::fromInt(folderMode)));
        }
        f.click(QStringLiteral("cmdNewSession"));
        // Owner rights are restored right after the click, before any QCOMPARE can fail and return
        // early, so the folder can still be cleaned up.
        QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].text, message);
        QCOMPARE(f.fake.dialogs.messages[0].title, title);
        QCOMPARE(f.fake.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        QCOMPARE(listed(f), before);
        QCOMPARE(f.fake.files.readAll(f.file("Travail.dvk")).value(), work);
        // No file of the typed name may exist, except for "Travail", whose existing file is the
        // point of that row.
        QVERIFY(!QFile::exists(f.file(answer) + ".dvk") || answer == QStringLiteral("Travail"));
    }

    void theProfileInUseIsNeverDeleted() {
        OptionsFixture f;
        startWithTwoProfiles(f);
        profileList(f)->selectFileName(QStringLiteral("Marie.dvk"));
        // Marie.dvk is the profile in use: deletion is refused with a warning, no question is
        // asked and the file stays.
        f.click(QStringLiteral("cmdSessionKill"));

        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].text,
                 QStringLiteral("Vous ne pouvez pas supprimer le Profil Ilvane que vous utilisez !"));
        QCOMPARE(f.fake.dialogs.messages[0].icon, Dialogs::Icon::Warning);
        QVERIFY(QFile::exists(f.file("Marie.dvk")));
    }

    void deletionIsAskedWithNoAsTheDefault() {
        OptionsFixture f;
        startWithTwoProfiles(f);
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        f.click(QStringLiteral("cmdSessionKill")); // the fake answers with the default button, as Enter does

        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        const Dialogs::Message& question = f.fake.dialogs.messages[0];
        QCOMPARE(question.text,
                 QStringLiteral("Êtes-vous sûr de vouloir supprimer le profil \"Travail.dvk\" ?"));
        QCOMPARE(question.title, QStringLiteral("Suppression d'un profil"));
        QCOMPARE(question.icon, Dialogs::Icon::Question);
        QCOMPARE(question.buttons, Dialogs::Buttons::YesNo);
        // No is the default, and since the fake answered with it the file is still there.
        QCOMPARE(question.defaultAnswer, Dialogs::Answer::No);
        QVERIFY(QFile::exists(f.file("Travail.dvk")));
    }

    void yesDeletesTheProfile() {
        OptionsFixture f;
        startWithTwoProfiles(f);
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        f.fake.dialogs.answers.push_back(Dialogs::Answer::Yes);
        f.click(QStringLiteral("cmdSessionKill"));

        QVERIFY(!QFile::exists(f.file("Travail.dvk")));
        // After Yes the file is gone and the list is re-read at once.
        QCOMPARE(listed(f), QStringList{QStringLiteral("Marie.dvk")});
        // The question is the only message; a successful deletion adds none.
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
    }

    void nothingSelectedDeletesNothing() {
        OptionsFixture f;
        startWithTwoProfiles(f);
        // With nothing selected there is neither a question nor a deletion.
        f.click(QStringLiteral("cmdSessionKill"));
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QCOMPARE(listed(f).size(), 2);
    }

    void aFailedDeletionSaysWhy() {
        OptionsFixture f;
        startWithTwoProfiles(f);
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        // The file goes away while the question is on screen: the deletion itself fails.
        f.fake.dialogs.onMessage = [&](const Dialogs::Message&) {
            QFile::remove(f.file("Travail.dvk"));
        };
        f.fake.dialogs.answers.push_back(Dialogs::Answer::Yes);
        f.click(QStringLiteral("cmdSessionKill"));

        // The question, then the failure: ENOENT's system text after the profile's name, under the
        // Critical icon.
        QCOMPARE(f.fake.dialogs.messages.size(), 2);
        QCOMPARE(f.fake.dialogs.messages[1].text,
                 QStringLiteral("Impossible de supprimer le profil \"Travail.dvk\" :\r\n") +
                     systemErrorText(ENOENT));
        QCOMPARE(f.fake.dialogs.messages[1].icon, Dialogs::Icon::Critical);
    }

    void associatingSwitchesTheListAndTheScheduler_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("active") << true << false;
        QTest::newRow("inactive") << false << false;
        QTest::newRow("double click") << true << true;
    }
    void associatingSwitchesTheListAndTheScheduler() {
        QFETCH(bool, active);
        QFETCH(bool, doubleClick);
        OptionsFixture f;
        startWithTwoProfiles(f);
        // Set before switching: the rebuilt title ends with " |  INACTIF " only when the scheduler
        // is inactive.
        f.state.active = active;
        QCOMPARE(f.window->alertList().rowCount(), 1);
        int rowsWhenTheSchedulerWasTold = -1;
        // Records the list's row count at the moment the scheduler is told, proving the list is
        // reloaded first: 2 rows, not 1.
        f.onProfileChanged = [&] {
            rowsWhenTheSchedulerWasTold = f.window->alertList().rowCount();
        };

        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        if (doubleClick) {
            QListWidget* list = profileList(f);
            const QRect item = list->visualItemRect(list->currentItem());
            // A double click is a press and release followed by the double click.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
        } else {
            f.click(QStringLiteral("CmdAssocier"));
        }

        // The stored setting holds the file name alone, read back through its full key path.
        QCOMPARE(f.fake.settings.read(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\profil")),
                 QStringLiteral("Travail.dvk"));
        QCOMPARE(f.state.ProfileFileName, QStringLiteral("Travail.dvk"));
        QCOMPARE(f.control<QLabel>(QStringLiteral("lblSession"))->text(), QStringLiteral("Travail.dvk"));
        QCOMPARE(f.window->windowTitle(),
                 MainCaption::build(f.fake.clock.now().date(), QStringLiteral("Travail.dvk"), !active));
        QCOMPARE(f.window->windowTitle().endsWith(QStringLiteral(" |  INACTIF ")), !active);
        // A successful association beeps exactly once.
        QCOMPARE(f.fake.desktop.beeps, 1);
        // Dates are padded to nine characters: "01/01/04" gains one blank, "lundis" three.
        QCOMPARE(f.window->alertList().rows(), QList<AlertRow>({
                                                   {"01/01/04 ", "10:00", "Réunion d'équipe"},
                                                   {"lundis   ", "09:15", "Rapport de la semaine"},
                                               }));
        // The scheduler is told once per association, whether by the button or by a double click.
        QCOMPARE(f.profileChanges, 1);
        QCOMPARE(rowsWhenTheSchedulerWasTold, 2);
        QVERIFY(f.fake.dialogs.messages.isEmpty());
    }

    void associatingNothingEmptiesTheList() {
        OptionsFixture f;
        startWithTwoProfiles(f);
        // With nothing selected, associating stores an empty profile name, empties the list and
        // still tells the scheduler once.
        f.click(QStringLiteral("CmdAssocier"));

        QCOMPARE(f.fake.settings.read(IlvaneSettings::ProfilPath), QString());
        QCOMPARE(f.state.ProfileFileName, QString());
        QCOMPARE(f.control<QLabel>(QStringLiteral("lblSession"))->text(), QString());
        QCOMPARE(f.window->alertList().rowCount(), 0);
        QVERIFY(f.fake.dialogs.messages.isEmpty());
        QCOMPARE(f.profileChanges, 1);
    }

    void aRefusedAssociationKeepsTheStoredProfile() {
        OptionsFixture f;
        startWithTwoProfiles(f);
        // Writing the setting is refused, so the profile in use, its label and its one-row list
        // all stay on Marie.dvk.
        f.fake.settings.refuseWritesUnder(IlvaneSettings::UserKey);
        profileList(f)->selectFileName(QStringLiteral("Travail.dvk"));
        f.click(QStringLiteral("CmdAssocier"));

        QCOMPARE(f.state.ProfileFileName, QStringLiteral("Marie.dvk"));
        QCOMPARE(f.control<QLabel>(QStringLiteral("lblSession"))->text(), QStringLiteral("Marie.dvk"));
        QCOMPARE(f.window->alertList().rowCount(), 1);
    }
};

QTEST_MAIN(ProfilesTest)
#include "tst_profiles.moc"
