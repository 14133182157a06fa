/*
 * Drives the options window's Skin page through OptionsFixture: each test writes files into the
 * fixture's folders, seeds the fake settings, starts the main window, opens the options and clicks
 * controls by object name. It then checks widget text, the stored SkinPath and SkinnerFolderPath
 * values, and what the fake desktop, dialogs and popup recorded. Each `_data` slot builds rows
 * that its test reads through QFETCH or QTEST. Files and settings are put in place before start(),
 * because the skin list reflects the folder as the page found it; refreshRereadsTheFolder shows a
 * later file appears only after a refresh.
 */
#include "optionsfixture.h"

#include "about/makersite.h"
#include "options/filelistbox.h"
#include "store/ilvanesettings.h"

#include <QLabel>

#include <cerrno>

namespace {
// Used as the contents of every skin file the tests write; no check here reads these bytes back.
const QByteArray nightSkin = "1447446\n2895896\n15919336\n4730414\n7355976\n7918335\n3679268\n";
// Only ever a value in the fake settings, never written as a file by these tests, so the editor is
// absent there. The trailing slash matters because the expected paths append "IlvaneSkinner.exe"
// directly.
const QString skinnerFolder = QStringLiteral("/opt/skinner/");
} // namespace

class SkinsTest : public QObject {
    Q_OBJECT

private:
    // The main window with two skins in the skin folder, the Skin page open.
    static void startOnTheSkinPage(OptionsFixture& f) {
        // Both files get the same contents; two names let selection and refresh tell entries
        // apart, and refreshRereadsTheFolder counts on exactly these two.
        f.writeFile(QStringLiteral("skin/Nuit.drs"), nightSkin);
        f.writeFile(QStringLiteral("skin/Ocean.drs"), nightSkin);
        // The order matters: the window must exist before the options open, and the Skin page is
        // reached by its OptSkin button.
        f.start();
        f.openOptions();
        f.click(QStringLiteral("OptSkin"));
    }
    static FileListBox* skinList(OptionsFixture& f) {
        return f.control<FileListBox>(QStringLiteral("FileSkin"));
    }
    static QString skinNow(OptionsFixture& f) {
        return f.control<QLabel>(QStringLiteral("lblSkinNow"))->text();
    }
    static QString skinFolder(OptionsFixture& f) { return f.file(QStringLiteral("skin")); }

private slots:
    // Each row traces the filter. A file only in a subfolder, or only a dot file, leaves the tab
    // disabled. A .txt enables it but lists nothing. For "skins", nuit.DRS is listed before
    // Ocean.drs, so the order ignores case ('n' before 'O'), where a case-sensitive order would
    // put Ocean first.
    void theSkinTabNeedsAFileInTheSkinFolder_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("no folder") << QStringList() << false << QStringList();
        QTest::newRow("an empty folder") << QStringList{"skin/sub/Nuit.drs"} << false << QStringList();
        QTest::newRow("a hidden file") << QStringList{"skin/.Nuit.drs"} << false << QStringList();
        QTest::newRow("another file") << QStringList{"skin/lisez-moi.txt"} << true << QStringList();
        QTest::newRow("skins") << QStringList{"skin/Ocean.drs", "skin/nuit.DRS", "skin/notes.txt"} << true
                               << QStringList{"nuit.DRS", "Ocean.drs"};
    }
    void theSkinTabNeedsAFileInTheSkinFolder() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, listed);
        OptionsFixture f;
        for (const QString& file : files)
            f.writeFile(file, nightSkin);
        f.start();
        f.openOptions();
        QTEST(f.control<QWidget>(QStringLiteral("OptSkin"))->isEnabled(), "enabled");
        // A disabled tab has no meaningful list, so the row ends once the enabled state has
        // matched.
        if (!f.control<QWidget>(QStringLiteral("OptSkin"))->isEnabled())
            return;
        QStringList shown;
        // skinList is looked up again on each pass, as it is everywhere else in this class.
        for (int i = 0; i < skinList(f)->count(); ++i)
            shown << skinList(f)->item(i)->text();
        QCOMPARE(shown, listed);
        QCOMPARE(f.control<QLabel>(QStringLiteral("lblDirSkin"))->text(), skinFolder(f));
    }

    void openingShowsTheActiveSkin_data() {
        // std::optional separates a missing SkinPath key from one stored as an empty string; both
        // must show "Aucun Skin", while blanks around a name are trimmed.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << std::optional<QString>() << "Aucun Skin";
        QTest::newRow("empty") << std::optional<QString>("") << "Aucun Skin";
        QTest::newRow("a skin, blanks trimmed") << std::optional<QString>("  Nuit.drs ") << "Nuit.drs";
    }
    void openingShowsTheActiveSkin() {
        QFETCH(std::optional<QString>, stored);
        OptionsFixture f;
        // Written only when present, so the "none" row really leaves the key absent.
        if (stored)
            f.fake.settings.write(IlvaneSettings::SkinPath, *stored);
        startOnTheSkinPage(f);
        QTEST(skinNow(f), "shown");
    }

    void applyStoresTheSkinAndPreviewsIt_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Appliquer") << false;
        QTest::newRow("double click") << true;
    }
    void applyStoresTheSkinAndPreviewsIt() {
        QFETCH(bool, doubleClick);
        OptionsFixture f;
        startOnTheSkinPage(f);
        // Seeded beforehand, so an empty PendingLaunch during the popup proves applying cleared
        // it, not that it was never set.
        f.state.PendingLaunch = QStringLiteral("/usr/bin/left-over");
        QString messageShown, labelDuringPreview, storedDuringPreview, pendingDuringPreview;
        // Runs while the popup is open; it captures that moment, because the message is blanked
        // again after the popup closes.
        f.onPopup = [&] {
            messageShown = f.state.currentRecord.MessageField;
            labelDuringPreview = skinNow(f);
            storedDuringPreview = f.fake.settings.read(IlvaneSettings::SkinPath).value_or("absent");
            pendingDuringPreview = f.state.PendingLaunch;
        };

        skinList(f)->selectFileName(QStringLiteral("Nuit.drs"));
        if (doubleClick) {
            QListWidget* list = skinList(f);
            // The centre of the selected item, so both mouse events land on Nuit.drs. A single
            // click precedes the double click, as a real double click starts with one.
            const QPoint at = list->visualItemRect(list->currentItem()).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            f.click(QStringLiteral("CmdSkinAppliquer"));
        }

        QCOMPARE(f.popupsShown, 1);
        // The message field is padded to 300 characters, so the expected text is padded the same
        // way.
        QCOMPARE(messageShown, QStringLiteral("Aperçu du skin Nuit.drs").leftJustified(300));
        QCOMPARE(storedDuringPreview, QStringLiteral("Nuit.drs"));
        QCOMPARE(labelDuringPreview, QStringLiteral("Nuit.drs"));
        QCOMPARE(pendingDuringPreview, QString()); // the preview never starts anything
        // Once the popup is closed: a blank message and the bell.
        QCOMPARE(f.state.currentRecord.MessageField, QString(300, QLatin1Char(' ')));
        QCOMPARE(f.fake.desktop.beeps, 1);
        QVERIFY(f.fake.dialogs.messages.isEmpty());
    }

    // Apply with no selection stores an empty string; compare noSkinRemovesTheValue, where the key
    // is removed. The label goes blank at once, and after reopening, the empty value shows as
    // "Aucun Skin", as in the "empty" row above.
    void applyWithNothingSelectedMeansNoSkin() {
        OptionsFixture f;
        f.fake.settings.write(IlvaneSettings::SkinPath, QStringLiteral("Ocean.drs"));
        startOnTheSkinPage(f);
        QString messageShown;
        f.onPopup = [&] {
            messageShown = f.state.currentRecord.MessageField;
        };
        f.click(QStringLiteral("CmdSkinAppliquer"));

        QCOMPARE(f.fake.settings.read(IlvaneSettings::SkinPath), QString());
        QCOMPARE(skinNow(f), QString());
        QCOMPARE(messageShown, QStringLiteral("Aperçu du skin ").leftJustified(300));
        // The options are closed and opened again, so the label is read afresh from the settings.
        f.click(QStringLiteral("cmdOptions"));
        f.openOptions();
        QCOMPARE(skinNow(f), QStringLiteral("Aucun Skin"));
    }

    void aRefusedApplyIsReportedWithoutPreview() {
        OptionsFixture f;
        startOnTheSkinPage(f);
        // Writes are refused only after the page has opened, so loading is unaffected and only the
        // apply fails.
        f.fake.settings.refuseWritesUnder(IlvaneSettings::SkinPath);
        skinList(f)->selectFileName(QStringLiteral("Ocean.drs"));
        f.click(QStringLiteral("CmdSkinAppliquer"));

        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].title, QStringLiteral("Dorvak Ilvane Skin"));
        QCOMPARE(f.fake.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        QVERIFY(f.fake.dialogs.messages[0].text.contains(QStringLiteral("Ocean.drs")));
        QCOMPARE(f.popupsShown, 0);
        QCOMPARE(f.fake.desktop.beeps, 0);
        // The failed apply leaves the label at its earlier text.
        QCOMPARE(skinNow(f), QStringLiteral("Aucun Skin"));
    }

    void noSkinRemovesTheValue() {
        OptionsFixture f;
        f.fake.settings.write(IlvaneSettings::SkinPath, QStringLiteral("Nuit.drs"));
        startOnTheSkinPage(f);
        QCOMPARE(skinNow(f), QStringLiteral("Nuit.drs"));
        // Unlike Apply with nothing selected, this removes the key entirely (nullopt) and shows no
        // popup.
        f.click(QStringLiteral("CmdSkinAucun"));
        QCOMPARE(f.fake.settings.read(IlvaneSettings::SkinPath), std::nullopt);
        QCOMPARE(skinNow(f), QStringLiteral("Aucun Skin"));
        QCOMPARE(f.popupsShown, 0);
    }

    void refreshRereadsTheFolder() {
        OptionsFixture f;
        startOnTheSkinPage(f);
        // Written while the page is already open: the count stays at 2 until the refresh, and the
        // selected name survives it.
        f.writeFile(QStringLiteral("skin/Sable.drs"), nightSkin);
        QCOMPARE(skinList(f)->count(), 2);
        skinList(f)->selectFileName(QStringLiteral("Ocean.drs"));
        f.click(QStringLiteral("CmdSkinRefresh"));
        QCOMPARE(skinList(f)->count(), 3);
        QCOMPARE(skinList(f)->fileName(), QStringLiteral("Ocean.drs"));
    }

    void downloadAndFolderAreOpenedByTheDesktop() {
        OptionsFixture f;
        startOnTheSkinPage(f);
        f.click(QStringLiteral("cmdTelSkin"));
        QTest::mouseClick(f.control<QLabel>(QStringLiteral("lblDirSkin")), Qt::LeftButton);
        // The download address comes first and the folder second, matching the click order; both
        // go to `opened`, and nothing is run as a command.
        QCOMPARE(f.fake.desktop.opened,
                 (QStringList{MakerSite::Address + "/progr/skins.zip", skinFolder(f)}));
        QVERIFY(f.fake.desktop.commands.isEmpty());
    }

    // An absent or empty SkinnerFolderPath hides the editor's button. A set one shows it, with a
    // tooltip of that folder plus "IlvaneSkinner.exe".
    void theSkinEditorsButtonFollowsItsFolder_data() {
        QTest::addColumn<std::optional<QString>>("folder");
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>("") << false;
        QTest::newRow("set") << std::optional<QString>(skinnerFolder) << true;
    }
    void theSkinEditorsButtonFollowsItsFolder() {
        QFETCH(std::optional<QString>, folder);
        QFETCH(bool, shown);
        OptionsFixture f;
        if (folder)
            f.fake.settings.write(IlvaneSettings::SkinnerFolderPath, *folder);
        startOnTheSkinPage(f);
        auto* button = f.control<QWidget>(QStringLiteral("CmdIlvaneSkinner"));
        QCOMPARE(button->isVisible(), shown);
        if (shown)
            QCOMPARE(button->toolTip(), skinnerFolder + "IlvaneSkinner.exe");
        // Only on the Skin page.
        f.click(QStringLiteral("OptSession"));
        QVERIFY(!button->isVisible());
    }

    void theSkinEditorStarts_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("filesAfter");
        // The command always targets IlvaneSkinner.exe. A lone "Ilvane Skinner.exe" is renamed to
        // it, and when both names already exist, neither file is touched.
        QTest::newRow("its usual name")
            << QStringList{"IlvaneSkinner.exe"} << QStringList{"IlvaneSkinner.exe"};
        QTest::newRow("renamed first")
            << QStringList{"Ilvane Skinner.exe"} << QStringList{"IlvaneSkinner.exe"};
        QTest::newRow("both names kept") << QStringList{"Ilvane Skinner.exe", "IlvaneSkinner.exe"}
                                         << QStringList{"Ilvane Skinner.exe", "IlvaneSkinner.exe"};
    }
    void theSkinEditorStarts() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, filesAfter);
        OptionsFixture f;
        for (const QString& file : files)
            f.writeFile("skinner/" + file, "editor");
        // Keeps the trailing slash, so the command compares as folder + "IlvaneSkinner.exe".
        const QString folder = f.file("skinner/");
        f.fake.settings.write(IlvaneSettings::SkinnerFolderPath, folder);
        startOnTheSkinPage(f);
        f.click(QStringLiteral("CmdIlvaneSkinner"));

        QCOMPARE(f.fake.desktop.commands, QStringList{folder + "IlvaneSkinner.exe"});
        QCOMPARE(f.fake.desktop.modes.first(), Desktop::WindowMode::NormalWithFocus);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), filesAfter);
        // The window goes behind the tray icon; the test platform has no tray, so it is minimised instead.
        QVERIFY(!f.window->isVisible() || f.window->isMinimized());
        // The tray icon is shown and hidden exactly once for one start.
        QCOMPARE(f.trayShownAndHidden, 1);
        QVERIFY(f.fake.dialogs.messages.isEmpty());
    }

    void aMissingSkinEditorIsReportedAndItsButtonDisabled() {
        OptionsFixture f;
        f.fake.settings.write(IlvaneSettings::SkinnerFolderPath, skinnerFolder);
        startOnTheSkinPage(f);
        auto* button = f.control<QWidget>(QStringLiteral("CmdIlvaneSkinner"));
        f.click(QStringLiteral("CmdIlvaneSkinner"));

        // With the file missing, a critical dialog names the full path. Nothing is run, the window
        // stays, and the button is disabled.
        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].text,
                 "Fichier Introuvable : \r\n" + skinnerFolder + "IlvaneSkinner.exe");
        QCOMPARE(f.fake.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        QVERIFY(f.fake.desktop.commands.isEmpty());
        QVERIFY(f.window->isVisible());
        QVERIFY(!button->isEnabled());

        // Shown again on the Skin page, but never enabled again.
        f.click(QStringLiteral("OptDem"));
        // Leaving the page and coming back shows the button again, but its disabled state
        // persists.
        f.click(QStringLiteral("OptSkin"));
        QVERIFY(button->isVisible());
        QVERIFY(!button->isEnabled());
    }

    void aSkinEditorThatCannotStartIsReported() {
        OptionsFixture f;
        f.writeFile(QStringLiteral("skinner/IlvaneSkinner.exe"), "editor");
        f.fake.settings.write(IlvaneSettings::SkinnerFolderPath, f.file("skinner/"));
        // The desktop runner is replaced so that starting fails with the system's EACCES text. The
        // dialog must end with that text, and the window and tray stay untouched.
        f.fake.desktop.runner = [](const QString&) {
            return Done(fileRefusal(systemErrorText(EACCES)));
        };
        startOnTheSkinPage(f);
        f.click(QStringLiteral("CmdIlvaneSkinner"));

        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QVERIFY(f.fake.dialogs.messages[0].text.endsWith(systemErrorText(EACCES)));
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.trayShownAndHidden, 0);
    }
};

QTEST_MAIN(SkinsTest)
#include "tst_skins.moc"
