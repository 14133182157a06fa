/*
 * Tests the frmCherche file chooser used by launch alerts, both through the editor's "Parcourir"
 * button and as a dialog built directly on the fixture's context. init creates a "fichiers" folder
 * in the fixture directory with a sub-folder and six files, one of them executable, then starts
 * the fixture. browse opens the chooser modally, runs the test's actions on it through
 * onNextModal, and checks they ran. Afterwards the editor's path text and the state's ChooserMode
 * show what was handed back. Other slots cover the mode given to a path, path joining, file
 * filtering, the desktop and documents shortcuts, and folder errors.
 */
#include "editorfixture.h"

#include "editor/chooserfolder.h"
#include "editor/choosermode.h"
#include "editor/frmcherche.h"
#include "platform/inisettingsstore.h"
#include "store/ilvanesettings.h"

#include <QDir>
#include <QListWidget>
#include <QTreeWidget>

// The file chooser of launch alerts.
class TestFrmCherche : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;
    // Absolute path of the folder made in init, inside the fixture's temporary directory.
    QString files; // a folder of programs and media

    // Writes a one-byte file. executable adds only the owner's execute permission. A failing
    // QVERIFY returns from this helper, and the slot is marked failed.
    static void makeFile(const QString& path, bool executable) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    // Presses "Parcourir" and acts in the chooser; returns once it has closed.
    void browse(const std::function<void(frmCherche*)>& act) {
        // optProg is pressed first so the launch action is in use. The handler is registered
        // before the click because the modal chooser blocks until it closes, and acted proves the
        // handler really ran.
        f->control<QPushButton>("optProg")->click();
        bool acted = false;
        onNextModal<frmCherche>([&](frmCherche* chooser) {
            acted = true;
            act(chooser);
        });
        f->control<QPushButton>("cmdParcour")->click();
        QVERIFY(acted);
    }

    // Exactly one item must carry the name. Clicks go to the viewport at the item's centre, and
    // twice adds a double-click after the single click.
    static void clickFile(frmCherche* chooser, const QString& name, bool twice = false) {
        auto* list = child<QListWidget>(chooser, "File1");
        const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        const QPoint at = list->visualItemRect(items.first()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // Keeps the list's order, so comparisons also check sorting.
    static QStringList listed(frmCherche* chooser) {
        QStringList names;
        auto* list = child<QListWidget>(chooser, "File1");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

private slots:
    // outil.exe and .cache.exe have a program suffix but no execute bit. script.sh has the execute
    // bit. notes.txt fits neither kind, and chanson.mp3 and FILM.AVI are media.
    void init() {
        f = std::make_unique<EditorFixture>();
        files = f->dir.filePath(QStringLiteral("fichiers"));
        QDir().mkpath(files + QStringLiteral("/sous-dossier"));
        makeFile(files + QStringLiteral("/outil.exe"), false);
        makeFile(files + QStringLiteral("/script.sh"), true);
        makeFile(files + QStringLiteral("/.cache.exe"), false);
        makeFile(files + QStringLiteral("/notes.txt"), false);
        makeFile(files + QStringLiteral("/chanson.mp3"), false);
        makeFile(files + QStringLiteral("/FILM.AVI"), false);
        f->start();
    }
    void cleanup() { f.reset(); }

    // A fully lower or upper case ".exe" suffix, or the executable flag, gives "Exe". The mixed
    // case "Jeu.Exe" and an empty path give "Music".
    void theModeOfAChosenPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("mode");
        QTest::newRow("exe") << "/opt/jeu/jeu.exe" << false << "Exe";
        QTest::newRow("EXE") << "/opt/jeu/JEU.EXE" << false << "Exe";
        QTest::newRow("Exe: a capital E only is a media file") << "/opt/jeu/Jeu.Exe" << false << "Music";
        QTest::newRow("an executable file") << "/usr/bin/xclock" << true << "Exe";
        QTest::newRow("a song") << "/home/marie/chanson.mp3" << false << "Music";
        QTest::newRow("nothing") << "" << false << "Music";
    }

    void theModeOfAChosenPath() {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        QFETCH(QString, mode);
        QCOMPARE(ChooserModes::forChosenPath(path, executable), mode);
    }

    // Joining onto the root must not double the slash.
    void aFileInTheRootHasOneSlash() {
        QCOMPARE(ChooserFolder::join(QStringLiteral("/"), QStringLiteral("a.exe")), QStringLiteral("/a.exe"));
        QCOMPARE(ChooserFolder::join(QStringLiteral("/opt"), QStringLiteral("a.exe")),
                 QStringLiteral("/opt/a.exe"));
    }

    // With media allowed, programs are the default kind. The program list includes the hidden
    // .cache.exe and the executable script but not notes.txt. The media order puts "chanson.mp3"
    // before "FILM.AVI", which a case-sensitive sort would not.
    void theTwoKindsOfFiles() {
        frmCherche chooser(f->context, nullptr, true);
        QVERIFY(child<QRadioButton>(&chooser, "OptProgr")->isChecked());
        QVERIFY(chooser.showFolder(files));
        QCOMPARE(listed(&chooser), (QStringList{".cache.exe", "outil.exe", "script.sh"}));
        child<QRadioButton>(&chooser, "OptMusic")->click();
        QCOMPARE(listed(&chooser), (QStringList{"chanson.mp3", "FILM.AVI"}));
        auto* folders = child<QTreeWidget>(&chooser, "Dir1");
        QVERIFY(!folders->findItems(QStringLiteral("sous-dossier"), Qt::MatchExactly | Qt::MatchRecursive)
                     .isEmpty());
        QCOMPARE(folders->currentItem()->text(0), QStringLiteral("fichiers"));
    }

    // show() is needed for isVisible to mean anything. With no media player the media option stays
    // hidden, and the chooser starts at "/" with programs checked.
    void withoutAMediaPlayerOnlyProgramsCanBeChosen() {
        frmCherche chooser(f->context, nullptr, false);
        chooser.show();
        QVERIFY(!child<QRadioButton>(&chooser, "OptMusic")->isVisible());
        QVERIFY(child<QRadioButton>(&chooser, "OptProgr")->isChecked());
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Selectionnez votre fichier"));
        QCOMPARE(chooser.folder(), QStringLiteral("/"));
    }

    // A single click fills Text1 with the full path. Command1 hands it over, and the saved row
    // then launches it with the "Lancer:" prefix.
    void aClickedProgramIsHandedOver() {
        browse([&](frmCherche* chooser) {
            QVERIFY(chooser->showFolder(files));
            clickFile(chooser, QStringLiteral("script.sh"));
            QCOMPARE(child<QLineEdit>(chooser, "Text1")->text(), files + QStringLiteral("/script.sh"));
            child<QPushButton>(chooser, "Command1")->click();
        });
        QCOMPARE(f->editor().pathText(), files + QStringLiteral("/script.sh"));
        QCOMPARE(f->state.ChooserMode, QStringLiteral("Exe"));
        f->saveButton()->click();
        QCOMPARE(f->rows().first().message, QStringLiteral("Lancer:") + files + QStringLiteral("/script.sh"));
    }

    // A double-click alone closes the chooser with the file. Picking the media kind there replaces
    // the preset "Exe" mode with "Music".
    void aDoubleClickChoosesTheFile() {
        f->state.ChooserMode = QStringLiteral("Exe");
        browse([&](frmCherche* chooser) {
            QVERIFY(chooser->showFolder(files));
            child<QRadioButton>(chooser, "OptMusic")->click();
            clickFile(chooser, QStringLiteral("chanson.mp3"), true);
        });
        QCOMPARE(f->editor().pathText(), files + QStringLiteral("/chanson.mp3"));
        QCOMPARE(f->state.ChooserMode, QStringLiteral("Music"));
    }

    // Typed paths need not exist. The mode comes from the name alone, and an empty text still
    // replaces the old path.
    void aTypedPathIsHandedOverAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mode");
        QTest::newRow("a path that does not exist") << "/nulle/part/Film.Exe"
                                                    << "Music";
        QTest::newRow("a program's name") << "/nulle/part/JEU.EXE"
                                          << "Exe";
        QTest::newRow("nothing") << ""
                                 << "Music";
    }

    // Return in Text1 accepts the chooser. The editor must then hold exactly the typed text in
    // place of "/ancien/chemin".
    void aTypedPathIsHandedOverAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, mode);
        f->editor().setPathText(QStringLiteral("/ancien/chemin"));
        browse([&](frmCherche* chooser) {
            auto* path = child<QLineEdit>(chooser, "Text1");
            QVERIFY(!path->isReadOnly());
            path->setFocus();
            QTest::keyClicks(path, typed);
            QTest::keyClick(path, Qt::Key_Return); // "OK" is the default button
        });
        QCOMPARE(f->editor().pathText(), typed);
        QCOMPARE(f->state.ChooserMode, mode);
    }

    // Command2 cancels, so the clicked file is dropped and both the path and the mode keep their
    // earlier values.
    void cancellingChangesNothing() {
        f->editor().setPathText(QStringLiteral("/usr/bin/xclock"));
        f->state.ChooserMode = QStringLiteral("Exe");
        browse([&](frmCherche* chooser) {
            QVERIFY(chooser->showFolder(files));
            clickFile(chooser, QStringLiteral("outil.exe"));
            child<QPushButton>(chooser, "Command2")->click();
        });
        QCOMPARE(f->editor().pathText(), QStringLiteral("/usr/bin/xclock"));
        QCOMPARE(f->state.ChooserMode, QStringLiteral("Exe"));
    }

    // Browsing replaces a system action, even when the chooser is then cancelled.
    void browsingUnticksTheSystemAction() {
        // Ticking ChkVeille puts "{:Sleep:}" in the path text. Opening and rejecting the chooser
        // must untick it and empty the path.
        f->control<QPushButton>("optProg")->click();
        f->box("ChkVeille")->click();
        QCOMPARE(f->editor().pathText(), QStringLiteral("{:Sleep:}"));
        browse([](frmCherche* chooser) { chooser->reject(); });
        QVERIFY(!f->box("ChkVeille")->isChecked());
        QCOMPARE(f->editor().pathText(), QString());
    }

    // "files" and "app" are resolved to real folders inside the slot, and the missing folder tests
    // a setting that points nowhere.
    void theShortcuts_data() {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("desktopSetting"); // "-": absent
        QTest::addColumn<QString>("documentsSetting");
        QTest::addColumn<QString>("shown"); // empty: "Ressource indisponible."
        const QString missing = QStringLiteral("/nulle/part");
        // The program folder shortcut needs no setting. It shows the cleaned AppFolder.
        QTest::newRow("program folder") << "Ilvane"
                                        << "-"
                                        << "-"
                                        << "app";
        QTest::newRow("desktop") << "Desktop"
                                 << "files"
                                 << "-"
                                 << "files";
        QTest::newRow("no desktop setting") << "Desktop"
                                            << "-"
                                            << "-"
                                            << "";
        QTest::newRow("desktop folder missing") << "Desktop" << missing << "-"
                                                << "";
        QTest::newRow("documents") << "Mydocs"
                                   << "-"
                                   << "files"
                                   << "files";
        QTest::newRow("documents folder missing") << "Mydocs"
                                                  << "-" << missing << "";
    }

    // Settings are written before the chooser is built. A failed shortcut must show the critical
    // "Ressource indisponible." dialog and leave the chooser at "/".
    void theShortcuts() {
        QFETCH(QString, shortcut);
        QFETCH(QString, desktopSetting);
        QFETCH(QString, documentsSetting);
        QFETCH(QString, shown);
        const auto resolve = [&](const QString& value) {
            return value == QStringLiteral("files") ? files
                   : value == QStringLiteral("app") ? QDir::cleanPath(f->state.AppFolder)
                                                    : value;
        };
        if (desktopSetting != QStringLiteral("-"))
            f->fake.settings.write(IlvaneSettings::DesktopFolderPath, resolve(desktopSetting));
        if (documentsSetting != QStringLiteral("-"))
            f->fake.settings.write(IlvaneSettings::DocumentsFolderPath, resolve(documentsSetting));

        frmCherche chooser(f->context, nullptr, true);
        chooser.show();
        // The shortcut picture is found by its object name, which the data row gives.
        auto* picture = child<QLabel>(&chooser, shortcut.toLatin1());
        QTest::mouseClick(picture, Qt::LeftButton);
        if (shown.isEmpty()) {
            QCOMPARE(f->fake.dialogs.messages.size(), 1);
            QCOMPARE(f->fake.dialogs.messages.first().text, QStringLiteral("Ressource indisponible."));
            QCOMPARE(f->fake.dialogs.messages.first().title, QStringLiteral("Erreur"));
            QCOMPARE(f->fake.dialogs.messages.first().icon, Dialogs::Icon::Critical);
            QCOMPARE(chooser.folder(), QStringLiteral("/"));
        } else {
            QVERIFY(f->fake.dialogs.messages.isEmpty());
            QCOMPARE(chooser.folder(), resolve(shown));
        }
        // Whether the folder opened or not, the cursor must be back to the arrow after the click.
        QCOMPARE(chooser.cursor().shape(), Qt::ArrowCursor);
    }

    // The desktop and documents folders are looked up at the click, through the program's own settings
    // store: a folder the user moved since the program started (xdg-user-dirs) is found where it is now.
    void theShortcutsFindFoldersWhereTheyAreNow_data() {
        // kind is the key part of the user-dirs entry. "DESKTOP" gives the line
        // XDG_DESKTOP_DIR="$HOME/avant".
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("desktop") << "Desktop" << QByteArray("DESKTOP");
        QTest::newRow("documents") << "Mydocs" << QByteArray("DOCUMENTS");
    }
    // HOME is swapped and XDG_CONFIG_HOME unset only while the store reads its locations, then
    // restored. The chooser gets a Platform built from the fake parts plus this real store. After
    // the user-dirs file is rewritten to "après", the click must open the new folder.
    void theShortcutsFindFoldersWhereTheyAreNow() {
        QFETCH(QString, shortcut);
        QFETCH(QByteArray, kind);
        const QString home = f->dir.filePath(QStringLiteral("maison"));
        const QString userDirs = home + QStringLiteral("/.config/user-dirs.dirs");
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.config")));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/avant")));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/après")));
        const auto name = [&](const QByteArray& folder) {
            return "XDG_" + kind + "_DIR=\"$HOME/" + folder + "\"\n";
        };
        QVERIFY(f->fake.files.writeAtomically(userDirs, name("avant")));

        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_CONFIG_HOME");
        IniSettingsStore settings(f->fake.files, IniSettingsStore::Locations::fromEnvironment());
        qputenv("HOME", savedHome);
        // An XDG_CONFIG_HOME that was unset or empty before stays unset afterwards.
        if (!savedConfig.isEmpty())
            qputenv("XDG_CONFIG_HOME", savedConfig);
        Platform platform{f->fake.clock,   f->fake.wallClockWatch, settings,      f->fake.system,
                          f->fake.desktop, f->fake.dialogs,        f->fake.files, f->fake.power};
        AppContext context{platform, f->state};

        frmCherche chooser(context, nullptr, true);
        chooser.show();
        QVERIFY(f->fake.files.writeAtomically(userDirs, name("après")));
        QTest::mouseClick(child<QLabel>(&chooser, shortcut.toLatin1()), Qt::LeftButton);
        QVERIFY(f->fake.dialogs.messages.isEmpty());
        QCOMPARE(chooser.folder(), home + QStringLiteral("/après"));
    }

    // The sub-folder is deleted after the tree shows it. Activating its stale item reports the
    // system text for ENOENT, and the chooser stays in the files folder.
    void aFolderThatCannotBeOpenedIsReported() {
        frmCherche chooser(f->context, nullptr, true);
        QVERIFY(chooser.showFolder(files));
        QDir(files + QStringLiteral("/sous-dossier")).removeRecursively();
        auto* folders = child<QTreeWidget>(&chooser, "Dir1");
        QTreeWidgetItem* gone =
            folders->findItems(QStringLiteral("sous-dossier"), Qt::MatchExactly | Qt::MatchRecursive).first();
        emit folders->itemActivated(gone, 0);
        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        QCOMPARE(f->fake.dialogs.messages.first().text, systemErrorText(ENOENT));
        QCOMPARE(f->fake.dialogs.messages.first().title, QStringLiteral("Erreur"));
        QCOMPARE(chooser.folder(), files);

        // Opening a folder shows its sub-folders and files.
        emit folders->itemActivated(
            folders->findItems(QStringLiteral("fichiers"), Qt::MatchExactly | Qt::MatchRecursive).first(), 0);
        QCOMPARE(chooser.folder(), files);
        // Top-level item 0 is the root, so activating it moves the chooser to "/".
        emit folders->itemActivated(folders->topLevelItem(0), 0);
        QCOMPARE(chooser.folder(), QStringLiteral("/"));
    }
};

// QTEST_MAIN supplies main for this test class, and the moc include compiles its Q_OBJECT code.
QTEST_MAIN(TestFrmCherche)
#include "tst_frmcherche.moc"
