/*
 * Tests how UserFolders chooses the home, a base folder and a user-dirs folder from strings passed
 * in, then from the real environment once HOME and the XDG variables are cleared. The data rows
 * trace the rules: an absolute environment value wins, and a relative one is passed over for the
 * fallback. The root never counts as a home. With nothing usable the answer is empty, never the
 * root or the working folder. BareEnvironment unsets the variables for one test and, when it goes
 * out of scope, puts back those that were set.
 */
#include "platform/filesystem.h"
#include "platform/inisettingsstore.h"
#include "platform/userfolders.h"
#include "store/appfolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

// Where the user's files go, with or without HOME in the environment.
class TestUserFolders : public QObject {
    Q_OBJECT

    static QString accountHome() {
        // The account's home from the password database, read apart from HOME so it can be
        // compared with what UserFolders::home finds. Empty when the account has no entry.
        const passwd* entry = ::getpwuid(::getuid());
        return entry ? QFile::decodeName(entry->pw_dir) : QString();
    }

    // The environment of a session started without HOME or any XDG folder (a service, "env -i").
    class BareEnvironment {
    public:
        BareEnvironment() {
            // Both the value and whether the variable was set are saved before unsetting it, since
            // a variable set to empty differs from an unset one.
            for (const char* name : names) {
                saved_.append(qgetenv(name));
                wasSet_.append(qEnvironmentVariableIsSet(name));
                qunsetenv(name);
            }
        }
        // Only the variables that were set are put back; those that were unset stay unset.
        ~BareEnvironment() {
            for (qsizetype i = 0; i < saved_.size(); ++i)
                if (wasSet_[i])
                    qputenv(names[i], saved_[i]);
        }

    private:
        static constexpr const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS",
                                                "ILVANE_HOME"};
        QList<QByteArray> saved_;
        QList<bool> wasSet_;
    };

private slots:
    void theHomeFolder_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("home");
        QTest::newRow("HOME") << "/home/marie"
                              << "/var/marie"
                              << "/home/marie";
        // The trailing slash is dropped from the chosen home.
        QTest::newRow("HOME with a final slash") << "/home/marie/"
                                                 << "/var/marie"
                                                 << "/home/marie";
        QTest::newRow("no HOME") << ""
                                 << "/var/marie"
                                 << "/var/marie";
        // A relative HOME is not used; the account's home is taken instead.
        QTest::newRow("a relative HOME") << "marie"
                                         << "/var/marie"
                                         << "/var/marie";
        // HOME at the root is passed over for the account's home.
        QTest::newRow("HOME at the root") << "/"
                                          << "/var/marie"
                                          << "/var/marie";
        // An account whose home is the root gives no home at all, rather than the root.
        QTest::newRow("an account at the root") << ""
                                                << "/"
                                                << "";
        QTest::newRow("no account") << ""
                                    << ""
                                    << "";
    }
    void theHomeFolder() {
        QFETCH(QString, environment);
        QFETCH(QString, account);
        QFETCH(QString, home);
        QCOMPARE(UserFolders::chooseHome(environment, account), home);
    }

    void baseFolders_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("folder");
        QTest::newRow("set") << "/tmp/config"
                             << "/home/marie"
                             << "/tmp/config";
        // When unset, the folder is the home with the suffix joined on, here /.config.
        QTest::newRow("unset") << ""
                               << "/home/marie"
                               << "/home/marie/.config";
        QTest::newRow("relative") << "config"
                                  << "/home/marie"
                                  << "/home/marie/.config";
        // With no home the fallback is empty, not a folder at the root.
        QTest::newRow("no home") << ""
                                 << ""
                                 << "";
    }
    void baseFolders() {
        QFETCH(QString, environment);
        QFETCH(QString, home);
        QFETCH(QString, folder);
        QCOMPARE(UserFolders::baseFolder(environment, home, QStringLiteral("/.config")), folder);
    }

    void theUserDirsFile_data() {
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("desktop");
        const QByteArray usual = "# written by xdg-user-dirs-update\n"
                                 "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                 "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
        QTest::newRow("in the home") << usual << "/home/marie"
                                     << "/home/marie/Bureau";
        // An absolute path is used as given, minus its trailing slash.
        QTest::newRow("elsewhere") << QByteArray("XDG_DESKTOP_DIR=\"/srv/bureau/\"\n") << "/home/marie"
                                   << "/srv/bureau";
        QTest::newRow("the home itself") << QByteArray("XDG_DESKTOP_DIR=\"$HOME\"\n") << "/home/marie"
                                         << "/home/marie";
        // When the name appears twice, the later line wins.
        QTest::newRow("the last line counts") << usual + "XDG_DESKTOP_DIR=\"$HOME/Nouveau bureau\"\n"
                                              << "/home/marie"
                                              << "/home/marie/Nouveau bureau";
        // Without a line for the name, the default folder passed as the last argument is joined to
        // the home.
        QTest::newRow("not named") << QByteArray("XDG_MUSIC_DIR=\"$HOME/Musique\"\n") << "/home/marie"
                                   << "/home/marie/Desktop";
        QTest::newRow("no file") << QByteArray() << "/home/marie"
                                 << "/home/marie/Desktop";
        // A commented-out line is ignored.
        QTest::newRow("a comment") << QByteArray("#XDG_DESKTOP_DIR=\"/srv\"\n") << "/home/marie"
                                   << "/home/marie/Desktop";
        // A relative path gives an empty answer, not the default folder.
        QTest::newRow("relative") << QByteArray("XDG_DESKTOP_DIR=\"Bureau\"\n") << "/home/marie"
                                  << "";
        // With no home the answer is empty, even though the file's lines start with $HOME.
        QTest::newRow("no home") << usual << ""
                                 << "";
    }
    void theUserDirsFile() {
        QFETCH(QByteArray, userDirs);
        QFETCH(QString, home);
        QFETCH(QString, desktop);
        QCOMPARE(
            UserFolders::userDirectory(userDirs, QStringLiteral("DESKTOP"), home, QStringLiteral("Desktop")),
            desktop);
    }

    // Without HOME, every folder of the program is in the account's home, never at the root.
    void withoutHomeTheAccountsHomeHoldsEverything() {
        const QString home = accountHome();
        // Skipped when the account has no home or its home is the root, since the test needs a
        // real folder to compare against.
        if (home.isEmpty() || home == QStringLiteral("/"))
            QSKIP("this account has no home of its own");
        // Lives until the end of the test, so every lookup below sees no HOME or XDG variables.
        BareEnvironment bare;
        QCOMPARE(UserFolders::home(), home);
        const auto locations = IniSettingsStore::Locations::fromEnvironment();
        QCOMPARE(locations.userFile, home + QStringLiteral("/.config/ilvane/user.ini"));
        QCOMPARE(locations.classesFile, home + QStringLiteral("/.config/ilvane/classes.ini"));
        QCOMPARE(locations.autostartFile, home + QStringLiteral("/.config/autostart/ilvane.desktop"));
        QCOMPARE(locations.userDirsFile, home + QStringLiteral("/.config/user-dirs.dirs"));
        QCOMPARE(locations.home, home);
        // The machine file does not depend on the home and stays under /etc/xdg.
        QCOMPARE(locations.machineFile, QStringLiteral("/etc/xdg/ilvane/machine.ini"));
        QCOMPARE(AppFolder::path(), home + QStringLiteral("/.local/share/ilvane"));
    }

    // Without any home, nothing is known, and nothing is written: not at the root, not where the program
    // was started.
    void withoutAnyHomeNothingIsWritten() {
        // Default Locations leave every user-side path empty, as when no home is known. The
        // machine file sits under a folder that does not exist.
        IniSettingsStore::Locations unknown;
        unknown.machineFile = QStringLiteral("/nulle/part/ilvane/machine.ini");
        LinuxFileSystem files;
        IniSettingsStore store(files, unknown);
        // With an empty user file, both a user value and the Run entry are refused instead of
        // being written to a relative path.
        QVERIFY(!store.write(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\Profil"),
                             QStringLiteral("Marie.dvk")));
        QVERIFY(
            !store.write(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                                        "Run\\Ilvane"),
                         QStringLiteral("/usr/bin/ilvane")));
        // An empty folder gives an empty path, not a lone separator.
        QCOMPARE(AppFolder::withSeparator(QString()), QString());
        // The working folder's entries, hidden ones included, are listed before the writes, so any
        // file the writes leave behind shows up.
        const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
        // A bare relative name is refused by both writeAtomically and createIfMissing.
        QVERIFY(files.writeAtomically(QStringLiteral("Marie.dvk"), "0\r\n").refused());
        QVERIFY(files.createIfMissing(QStringLiteral("Marie.dvk")).refused());
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), before);
    }
};

QTEST_GUILESS_MAIN(TestUserFolders)
#include "tst_userfolders.moc"
