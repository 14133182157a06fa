/*
 * Tests IniSettingsStore and IniSettingsFile, which keep registry-style paths in INI files. A hive
 * prefix picks a file among the Locations, which are built over a temporary folder. The middle of
 * the path is a section and its last part a value name, all matched without regard to case. Some
 * paths are served specially: the Run entry maps to an autostart desktop file, and the shell
 * folder entries are read from the user-dirs file. The byte-level tests parse and serialise
 * IniSettingsFile directly, to check that hand edits survive a change.
 */
#include "platform/filesystem.h"
#include "platform/inisettingsfile.h"
#include "platform/inisettingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    LinuxFileSystem files;

    // Every path lies under the temporary folder, so the real configuration is never touched. No
    // subfolder exists until a write makes it.
    IniSettingsStore::Locations locations() const {
        IniSettingsStore::Locations l;
        l.userFile = dir.filePath(QStringLiteral("config/ilvane/user.ini"));
        l.classesFile = dir.filePath(QStringLiteral("config/ilvane/classes.ini"));
        l.machineFile = dir.filePath(QStringLiteral("etc/ilvane/machine.ini"));
        l.autostartFile = dir.filePath(QStringLiteral("config/autostart/ilvane.desktop"));
        l.userDirsFile = dir.filePath(QStringLiteral("config/user-dirs.dirs"));
        l.home = dir.filePath(QStringLiteral("home"));
        return l;
    }

    // Builds the path of a named value under the program's own key in the current-user hive.
    static QString userValue(const QString& name) {
        return QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\") + name;
    }

private slots:
    void init() {
        QVERIFY(dir.isValid());
        // The folder is removed and made again, so each test starts without the files of the one
        // before; QTemporaryDir clears only at the end.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }

    void valuesAreFoundWithoutRegardToCase() {
        IniSettingsStore store(files, locations());
        QVERIFY(store.write(userValue(QStringLiteral("profil")), QStringLiteral("Marie.dvk")));
        QCOMPARE(store.read(userValue(QStringLiteral("Profil"))), QStringLiteral("Marie.dvk"));
        // Hive, section and name, all spelled in other cases, still find the value.
        QCOMPARE(store.read(QStringLiteral("hkey_current_user\\software\\DORVAK\\ilvane\\PROFIL")),
                 QStringLiteral("Marie.dvk"));
        // A second write under another spelling replaces the value instead of adding one.
        QVERIFY(store.write(userValue(QStringLiteral("PROFIL")), QStringLiteral("bureau.dvk")));
        QCOMPARE(store.read(userValue(QStringLiteral("profil"))), QStringLiteral("bureau.dvk"));
        // Counted in the file's bytes rather than read through the store, so a duplicate line the
        // store would hide is still caught.
        QCOMPARE(QString::fromUtf8(files.readAll(locations().userFile).value())
                     .count(QStringLiteral("bureau.dvk")),
                 1);
    }

    void absentValuesReadAsNothing() {
        IniSettingsStore store(files, locations());
        // An absent value reads as nullopt, and removing it returns false.
        QCOMPARE(store.read(userValue(QStringLiteral("skin"))), std::nullopt);
        QVERIFY(!store.remove(userValue(QStringLiteral("skin"))));
        // A path without a known hive reads as nothing and cannot be written.
        QCOMPARE(store.read(QStringLiteral("nonsense")), std::nullopt);
        QVERIFY(!store.write(QStringLiteral("HKEY_OTHER\\x\\y"), QStringLiteral("1")));
    }

    void defaultValueOfAKey() {
        IniSettingsStore store(files, locations());
        // A path ending in a backslash names the key's default value, kept apart from its named
        // values.
        QVERIFY(store.write(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\"),
                            QStringLiteral("5.2.1")));
        QVERIFY(store.write(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\Adresse"),
                            QStringLiteral("/opt/ilvane")));
        QCOMPARE(store.read(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\")),
                 QStringLiteral("5.2.1"));
        QCOMPARE(store.read(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\Adresse")),
                 QStringLiteral("/opt/ilvane"));
        // A local-machine path lands in machineFile, whose folders the write created.
        QVERIFY(QFile::exists(locations().machineFile));
    }

    void valuesKeepLineBreaksBackslashesAndEquals() {
        IniSettingsStore store(files, locations());
        // A line break, a backslash, an equals sign and a non-ASCII letter: each could break a
        // name=value line if written raw, yet all must read back unchanged.
        const QString value = QStringLiteral("a=b\\c\r\nd é");
        QVERIFY(store.write(userValue(QStringLiteral("skin")), value));
        QCOMPARE(store.read(userValue(QStringLiteral("skin"))), value);
    }

    void removingAValueKeepsTheOthers() {
        IniSettingsStore store(files, locations());
        store.write(userValue(QStringLiteral("skin")), QStringLiteral("bleu.drs"));
        store.write(userValue(QStringLiteral("Dem")), QStringLiteral("1"));
        // Removal is case-blind too, and it leaves the section's other value in place.
        QVERIFY(store.remove(userValue(QStringLiteral("SKIN"))));
        QCOMPARE(store.read(userValue(QStringLiteral("skin"))), std::nullopt);
        QCOMPARE(store.read(userValue(QStringLiteral("Dem"))), QStringLiteral("1"));
    }

    void twoProgramsKeepEachOthersValues() {
        // Two stores on the same files stand for two running programs: each write re-reads the file.
        IniSettingsStore first(files, locations());
        IniSettingsStore second(files, locations());
        QVERIFY(first.write(userValue(QStringLiteral("Profil")), QStringLiteral("a.dvk")));
        QVERIFY(second.write(userValue(QStringLiteral("DorClock")), QStringLiteral("130")));
        // Each store reads the value the other wrote, so reads also go to the file as it stands.
        QCOMPARE(first.read(userValue(QStringLiteral("DorClock"))), QStringLiteral("130"));
        QCOMPARE(second.read(userValue(QStringLiteral("Profil"))), QStringLiteral("a.dvk"));
    }

    // A value written again as it stands leaves the file as it is, bytes and time; a changed one rewrites it.
    void aValueWrittenAsItStandsLeavesTheFileAlone() {
        IniSettingsStore store(files, locations());
        QVERIFY(store.write(userValue(QStringLiteral("Version")), QStringLiteral("5.2.1")));
        const QString file = locations().userFile;
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The time is set far in the past, so an unchanged time after the next write shows that no
        // rewrite took place, whatever the clock's resolution.
        QVERIFY(
            old.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
        old.close();
        const QByteArray before = files.readAll(file).value();
        const qint64 modified =
            QFileInfo(file).fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch();

        // The same value under another spelling must leave both the bytes and the modification
        // time as they were.
        QVERIFY(store.write(userValue(QStringLiteral("VERSION")), QStringLiteral("5.2.1")));
        QCOMPARE(files.readAll(file).value(), before);
        QCOMPARE(QFileInfo(file).fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch(), modified);

        QVERIFY(store.write(userValue(QStringLiteral("Version")), QStringLiteral("5.2.2")));
        QCOMPARE(store.read(userValue(QStringLiteral("Version"))), QStringLiteral("5.2.2"));
        // A real change rewrites the file, which moves its time off the old one.
        QVERIFY(QFileInfo(file).fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch() != modified);
    }

    void refusedWhenTheFolderCannotBeMade() {
        IniSettingsStore::Locations l = locations();
        // A plain file named blocker stands where a folder would have to be made, so creating
        // blocker/ilvane fails.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        l.machineFile = dir.filePath(QStringLiteral("blocker/ilvane/machine.ini"));
        IniSettingsStore store(files, l);
        QVERIFY(!store.write(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\Adresse"),
                             QStringLiteral("/x")));
        // A refused write leaves nothing that can be read back.
        QCOMPARE(store.read(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\Adresse")),
                 std::nullopt);
    }

    void runEntryIsTheAutostartFile_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/ilvane");
        QTest::newRow("blanks") << QStringLiteral("/home/marie/mes programmes/ilvane");
        // Quotes, dollar, backtick, backslash and percent have special meaning on a desktop
        // entry's Exec line, and each must still read back unchanged.
        QTest::newRow("reserved characters") << QStringLiteral("/opt/a\"b$c`d\\e%f/ilvane");
    }
    void runEntryIsTheAutostartFile() {
        QFETCH(QString, program);
        IniSettingsStore store(files, locations());
        const QString run =
            QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Ilvane");
        // With no autostart file yet, the Run entry reads as absent.
        QCOMPARE(store.read(run), std::nullopt);
        QVERIFY(store.write(run, program));
        const QByteArray entry = files.readAll(locations().autostartFile).value();
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QVERIFY(entry.contains("\nType=Application\n"));
        QVERIFY(entry.contains("\nExec="));
        // Read through a lowercased path, the entry gives the program back exactly as written.
        QCOMPARE(store.read(run.toLower()), program);
        QVERIFY(store.remove(run));
        // Removing the Run entry deletes the whole desktop file.
        QVERIFY(!QFile::exists(locations().autostartFile));
    }

    void shellFoldersAreTheDesktopsOwn() {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home/Bureau"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
        // $HOME in this file stands for the home in Locations, here the home folder under the
        // temporary folder.
        QVERIFY(files.writeAtomically(locations().userDirsFile, "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"));
        IniSettingsStore store(files, locations());
        const QString desktop =
            QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\shell "
                           "folders\\Desktop");
        const QString personal =
            QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\explorer\\shell "
                           "folders\\Personal");
        QCOMPARE(store.read(desktop), dir.filePath(QStringLiteral("home/Bureau")));
        QCOMPARE(store.read(personal), std::nullopt); // no documents folder there
        // Shell folders are read-only through the store: a write is refused.
        QVERIFY(!store.write(desktop, QStringLiteral("/tmp")));

        // The user moves the desktop folder while the program runs: the next look-up finds it.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home/Nouveau bureau"))));
        QVERIFY(
            files.writeAtomically(locations().userDirsFile, "XDG_DESKTOP_DIR=\"$HOME/Nouveau bureau\"\n"));
        // Nothing is cached: the rewritten line is used at the very next read.
        QCOMPARE(store.read(desktop), dir.filePath(QStringLiteral("home/Nouveau bureau")));
        // Without a line of its own the documents folder is "Documents" in the home, once it exists.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home/Documents"))));
        QCOMPARE(store.read(personal), dir.filePath(QStringLiteral("home/Documents")));
    }

    void junkLinesAreIgnoredAndKept() {
        // Lines before any section, lines without '=', an empty name and bytes that are not text
        // must all be passed over when reading.
        const QByteArray text = "garbage before any section\n"
                                "[SOFTWARE\\Dorvak\\Ilvane]\n"
                                "Profil=a.dvk\n"
                                "this line means nothing\n"
                                "=no name\n"
                                "\x01\x02\xff\n"
                                "skin=rouge.drs\n";
        IniSettingsFile file = IniSettingsFile::parse(text);
        // Section and name match case-blind, and the junk between the two values does not end the
        // section.
        QCOMPARE(file.value(QStringLiteral("software\\dorvak\\ilvane"), QStringLiteral("PROFIL")),
                 QStringLiteral("a.dvk"));
        QCOMPARE(file.value(QStringLiteral("SOFTWARE\\Dorvak\\Ilvane"), QStringLiteral("skin")),
                 QStringLiteral("rouge.drs"));
        file.setValue(QStringLiteral("SOFTWARE\\Dorvak\\Ilvane"), QStringLiteral("Dem"), QStringLiteral("1"));
        // Reparsing the serialised text proves the added value was written as a well-formed line.
        const IniSettingsFile again = IniSettingsFile::parse(file.serialise());
        QCOMPARE(again.value(QStringLiteral("SOFTWARE\\Dorvak\\Ilvane"), QStringLiteral("Dem")),
                 QStringLiteral("1"));
        // The junk line is still in the output, kept as it stood.
        QVERIFY(file.serialise().contains("this line means nothing"));
    }

    // A settings file edited by hand keeps every byte the program does not change, in its place: comments,
    // blank lines, spacing, line ends and a value in Latin-1 ("café" with the byte E9).
    void aChangeKeepsEveryOtherByte_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<QString>>("value"); // nothing: the value is deleted
        QTest::addColumn<QByteArray>("before");            // the bytes that change, in the fixture
        QTest::addColumn<QByteArray>("after");
        // Every row is made twice, once with LF and once with CR LF line ends; the names of the
        // second pass end in ', CR LF'.
        for (const QByteArray& lineEnd : {QByteArray("\n"), QByteArray("\r\n")}) {
            // Converts a row's bytes to the line end of this pass.
            const auto lines = [&](QByteArray text) {
                return text.replace("\n", lineEnd);
            };
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(lineEnd == "\n" ? name : qPrintable(name + QStringLiteral(", CR LF")));
            };
            // Only the text after '=' changes. The spaces before the name and before '=' stay,
            // while the spaces after '=' go with the old value.
            row("a value spaced by hand")
                << userValue(QStringLiteral("profil")) << std::optional<QString>(QStringLiteral("Marie.dvk"))
                << lines("  Profil   =  bureau.dvk\n") << lines("  Profil   =Marie.dvk\n");
            row("a value after a Latin-1 one")
                << userValue(QStringLiteral("DorClock")) << std::optional<QString>(QStringLiteral("100"))
                << lines("DorClock=130\n") << lines("DorClock=100\n");
            // A new value in an existing section goes right after the DorClock line, in the file's
            // own line end.
            row("a new value in the section")
                << userValue(QStringLiteral("Dem")) << std::optional<QString>(QStringLiteral("1"))
                << lines("DorClock=130\n") << lines("DorClock=130\nDem=1\n");
            // A new key is added as a new section right after the tab-spaced line, with its value
            // in UTF-8 even though the file holds a Latin-1 byte.
            row("a new key") << QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Neuf\\Valeur")
                             << std::optional<QString>(QStringLiteral("é")) << lines("\tNom = valeur\t\n")
                             << lines("\tNom = valeur\t\n[SOFTWARE\\Neuf]\nValeur=\xc3\xa9\n");
            // Deleting a value removes its whole line, line end included.
            row("a value deleted") << userValue(QStringLiteral("dorclock")) << std::optional<QString>()
                                   << lines("DorClock=130\n") << QByteArray();
        }
    }
    void aChangeKeepsEveryOtherByte() {
        QFETCH(QString, path);
        QFETCH(std::optional<QString>, value);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFile fixture(QStringLiteral(ILVANE_TEST_DATA "/settings/hand-edited.ini"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QByteArray original = fixture.readAll();
        // A CR LF row runs on a copy of the fixture with every LF turned into CR LF.
        if (before.contains("\r\n"))
            original.replace("\n", "\r\n");
        // The changed bytes must occur exactly once, so the replace below touches only the
        // intended place.
        QCOMPARE(original.count(before), 1);
        QVERIFY(original.contains("skin=caf\xe9.drs"));
        QVERIFY(QDir().mkpath(QFileInfo(locations().userFile).absolutePath()));
        QVERIFY(files.writeAtomically(locations().userFile, original));

        IniSettingsStore store(files, locations());
        // The skin value as read before the change; it must read the same afterwards, whatever its
        // Latin-1 byte decodes to.
        const auto skin = store.read(userValue(QStringLiteral("skin")));
        // An empty optional means removal. Either call must return true.
        QVERIFY(value ? store.write(path, *value) : store.remove(path));

        QByteArray expected = original;
        // The expected bytes are the fixture with only the row's bytes replaced.
        expected.replace(before, after);
        QCOMPARE(files.readAll(locations().userFile).value(), expected);
        // Reading back gives the value written, or nullopt after a removal.
        QCOMPARE(store.read(path), value);
        QCOMPARE(store.read(userValue(QStringLiteral("skin"))), skin);
    }

    // A changed value whose line would read back as something else is written anew.
    void aChangedLineStaysAValue() {
        const QString key = QStringLiteral("SOFTWARE\\Dorvak\\Ilvane");
        // Inside a section, '  [a = 1' is a value named '[a' whose value is ' 1'. The blanks
        // before the name and before '=' are dropped; the one after '=' is kept.
        IniSettingsFile file = IniSettingsFile::parse("[SOFTWARE\\Dorvak\\Ilvane]\n  [a = 1\nDem=1\n");
        QCOMPARE(file.value(key, QStringLiteral("[a")), QStringLiteral(" 1"));
        file.setValue(key, QStringLiteral("[A"), QStringLiteral("b]"));
        // Written back raw, '[a=b]' would read as a section header. So the changed line is
        // rewritten whole: the name is escaped with a backslash and the hand spacing is dropped.
        QCOMPARE(file.serialise(), QByteArray("[SOFTWARE\\Dorvak\\Ilvane]\n\\[a=b]\nDem=1\n"));
        const IniSettingsFile again = IniSettingsFile::parse(file.serialise());
        QCOMPARE(again.value(key, QStringLiteral("[a")), QStringLiteral("b]"));
        QCOMPARE(again.value(key, QStringLiteral("Dem")), QStringLiteral("1"));
    }

    // An escaped line whose name begins as a section or a comment does: once the file is written back,
    // the line is still that value, and the values after it stay in their section.
    void namesThatLookLikeSectionsOrCommentsStayNames_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("section") << QByteArray("\\[a=b]") << QStringLiteral("[a") << QStringLiteral("b]");
        QTest::newRow("comment ;") << QByteArray("\\;a=b") << QStringLiteral(";a") << QStringLiteral("b");
        QTest::newRow("comment #") << QByteArray("\\#a=b") << QStringLiteral("#a") << QStringLiteral("b");
    }
    void namesThatLookLikeSectionsOrCommentsStayNames() {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const QString key = QStringLiteral("SOFTWARE\\Dorvak\\Ilvane");
        // The escaped line is parsed as a value, and the Dem line after it stays in the section.
        IniSettingsFile file = IniSettingsFile::parse("[SOFTWARE\\Dorvak\\Ilvane]\n" + line + "\nDem=1\n");
        QCOMPARE(file.value(key, name), value);
        // Setting another value makes the file serialise lines it did not parse from scratch, so
        // the reparse checks that the escape survives writing.
        file.setValue(key, QStringLiteral("Profil"), QStringLiteral("Marie.dvk"));

        const IniSettingsFile again = IniSettingsFile::parse(file.serialise());
        QCOMPARE(again.value(key, name), value);
        QCOMPARE(again.value(key, QStringLiteral("Dem")), QStringLiteral("1"));
        QCOMPARE(again.value(key, QStringLiteral("Profil")), QStringLiteral("Marie.dvk"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
