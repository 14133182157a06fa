#include "editorfixture.h"

#include "editor/frmcherche.h"
#include "editor/frmkill.h"
#include "options/frameoptions.h"
#include "store/ilvanesettings.h"
#include "tray/frmsmall.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

QAccessibleInterface* accessible(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(widget->objectName()));
    return iface;
}

QString accessibleName(QWidget* widget) {
    return accessible(widget)->text(QAccessible::Name);
}

// The text a screen reader reads through the text interface, all of it.
QString readText(QWidget* widget) {
    QAccessibleTextInterface* text = accessible(widget)->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text interface>");
}

// The press action, as a screen reader triggers it, and the events it leads to.
void press(QWidget* widget) {
    QAccessibleActionInterface* actions = accessible(widget)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
}

} // namespace

// The program without a mouse and with a screen reader: the controls' names and roles, the masked boxes'
// texts, and the keys and the accessibility actions that do what a click does.
class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;

    QStringList messages() {
        QStringList texts;
        for (const AlertRow& row : f->rows())
            texts << row.message;
        return texts;
    }

private slots:
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    void theMainWindowControlsAreNamed_data() {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("name");
        // A box of choices names itself by its choice on Linux; its own name is there for the others.
        QTest::newRow("the weekday box") << QByteArray("cbJours") << "Jour";
        QTest::newRow("the message box") << QByteArray("txtMessage") << "Message de l'ilvane";
        QTest::newRow("the path box") << QByteArray("txtExecuteProg") << "Fichier à lancer";
        QTest::newRow("the alert list") << QByteArray("ListView1") << "Messages enregistrés";
        QTest::newRow("the date box") << QByteArray("MaskEdBoxDate") << "Date";
        QTest::newRow("the time box") << QByteArray("MaskEdBox") << "Heure";
        QTest::newRow("the date title") << QByteArray("lblTitreDate") << "Date";
        QTest::newRow("the message title") << QByteArray("lblTitreMessage") << "Message";
    }
    void theMainWindowControlsAreNamed() {
        QFETCH(QByteArray, control);
        QFETCH(QString, name);
        f->start();
        QWidget* widget = f->control<QWidget>(control.constData());
        if (widget->inherits("QComboBox"))
            QCOMPARE(widget->accessibleName(), name);
        else
            QCOMPARE(accessibleName(widget), name);
    }

    void theMainWindowIsAWindow() {
        f->start();
        QCOMPARE(accessible(f->window.get())->role(), QAccessible::Window);
        QCOMPARE(accessibleName(f->window.get()), f->window->windowTitle());
    }

    void theDeletionValuesAreNamedByTheirCaptions_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("messageName");
        QTest::newRow("a message") << "Réunion"
                                   << "Message";
        QTest::newRow("a program") << "Lancer:/usr/bin/xterm"
                                   << "Programme";
        QTest::newRow("a medium") << "Jouer:/home/marie/chanson.mp3"
                                  << "Média";
    }
    void theDeletionValuesAreNamedByTheirCaptions() {
        QFETCH(QString, message);
        QFETCH(QString, messageName);
        frmKill window(f->state, {QStringLiteral("15/06/04"), QStringLiteral("10:30"), message});
        QCOMPARE(accessibleName(child<QWidget>(&window, "txtDate")), QStringLiteral("Date"));
        QCOMPARE(accessibleName(child<QWidget>(&window, "txtHeure")), QStringLiteral("Heure"));
        QCOMPARE(accessibleName(child<QWidget>(&window, "txtMessage")), messageName);
        QCOMPARE(readText(child<QWidget>(&window, "txtDate")), QStringLiteral("15/06/04"));
    }

    void theChooserControlsAreNamed_data() {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::newRow("the path") << QByteArray("Text1") << "Chemin du fichier"
                                  << int(QAccessible::EditableText);
        QTest::newRow("the folders") << QByteArray("Dir1") << "Dossiers" << int(QAccessible::Tree);
        QTest::newRow("the files") << QByteArray("File1") << "Fichiers" << int(QAccessible::List);
        QTest::newRow("the volumes") << QByteArray("Drive1") << "Lecteur" << int(QAccessible::ComboBox);
        QTest::newRow("the program folder")
            << QByteArray("Ilvane") << "Afficher le dossier du programme Ilvane" << int(QAccessible::Button);
        QTest::newRow("the desktop") << QByteArray("Desktop") << "Afficher le bureau"
                                     << int(QAccessible::Button);
        QTest::newRow("the documents")
            << QByteArray("Mydocs") << "Afficher Mes Documents" << int(QAccessible::Button);
    }
    void theChooserControlsAreNamed() {
        QFETCH(QByteArray, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        frmCherche chooser(f->context, nullptr, true);
        QWidget* widget = child<QWidget>(&chooser, control.constData());
        if (widget->inherits("QComboBox"))
            QCOMPARE(widget->accessibleName(), name); // its choice is its name on Linux, "/" here
        else
            QCOMPARE(accessibleName(widget), name);
        QCOMPARE(int(accessible(widget)->role()), role);
    }

    // A masked box reads as it is shown, placeholders included, not as the characters typed.
    void theMaskedBoxesReadAsShown_data() {
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("an empty date") << QByteArray("MaskEdBoxDate") << ""
                                       << "__/__/__";
        QTest::newRow("a date begun") << QByteArray("MaskEdBoxDate") << "2"
                                      << "2_/__/__";
        QTest::newRow("a whole date") << QByteArray("MaskEdBoxDate") << "150604"
                                      << "15/06/04";
        QTest::newRow("an empty time") << QByteArray("MaskEdBox") << ""
                                       << "__:__";
        QTest::newRow("a time begun") << QByteArray("MaskEdBox") << "093"
                                      << "09:3_";
    }
    void theMaskedBoxesReadAsShown() {
        QFETCH(QByteArray, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        f->start();
        f->editor().selectKind(ScheduleKind::OnDateAndTime);
        auto* edit = f->control<QLineEdit>(box.constData());
        EditorFixture::type(edit, typed);
        QCOMPARE(edit->displayText(), shown);
        QCOMPARE(accessible(edit)->role(), QAccessible::EditableText);
        QCOMPARE(accessible(edit)->text(QAccessible::Value), shown);
        QCOMPARE(readText(edit), shown);
        QCOMPARE(accessible(edit)->textInterface()->cursorPosition(), edit->cursorPosition());
    }

    // Space, Enter and the press action on a title sort as a click does; Tab reaches the titles, a click
    // does not give them the focus.
    void theTitlesSortFromTheKeyboard_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("space") << "space";
        QTest::newRow("return") << "return";
        QTest::newRow("keypad enter") << "enter";
        QTest::newRow("screen reader") << "press";
    }
    void theTitlesSortFromTheKeyboard() {
        QFETCH(QString, way);
        f->start({{"15/03/03", "Start", "b"}, {"01/01/03", "Start", "a"}, {"20/05/04", "Start", "c"}});
        auto* dateTitle = f->control<QLabel>("lblTitreDate");
        auto* messageTitle = f->control<QLabel>("lblTitreMessage");
        const auto act = [&](QLabel* title) {
            if (way == QStringLiteral("press")) {
                press(title);
                return;
            }
            title->setFocus(Qt::TabFocusReason);
            const Qt::Key key = way == QStringLiteral("space")    ? Qt::Key_Space
                                : way == QStringLiteral("return") ? Qt::Key_Return
                                                                  : Qt::Key_Enter;
            QTest::keyClick(title, key, way == QStringLiteral("enter") ? Qt::KeypadModifier : Qt::NoModifier);
        };

        act(dateTitle);
        QCOMPARE(messages(), (QStringList{"a", "b", "c"}));
        QVERIFY(dateTitle->font().bold());
        act(dateTitle);
        QCOMPARE(messages(), (QStringList{"c", "b", "a"}));
        act(messageTitle);
        QCOMPARE(messages(), (QStringList{"a", "b", "c"}));
        QVERIFY(messageTitle->font().bold());
        QVERIFY(!dateTitle->font().bold());
        QCOMPARE(accessible(messageTitle)->role(), QAccessible::Button);
    }

    void theTitlesAreReachedWithTabOnly() {
        f->start({{"Tous", "Start", "b"}});
        auto* dateTitle = f->control<QLabel>("lblTitreDate");
        QVERIFY(dateTitle->focusPolicy() & Qt::TabFocus);
        QVERIFY(!(dateTitle->focusPolicy() & Qt::ClickFocus));
        // From the save button the chain goes on to the date title, then the message title, then the list.
        QWidget* next = dateTitle->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible())
            next = next->nextInFocusChain();
        QCOMPARE(next, f->control<QWidget>("lblTitreMessage"));
        // A click sorts and leaves the focus where it was.
        f->messageBox()->setFocus();
        QTest::mouseClick(dateTitle, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f->messageBox());
        QVERIFY(dateTitle->font().bold());
        QVERIFY(!dateTitle->font().underline());
    }

    // The focused title is underlined and keeps its boldness as it comes and goes.
    void theFocusedTitleIsUnderlined() {
        f->start({{"Tous", "Start", "b"}});
        auto* dateTitle = f->control<QLabel>("lblTitreDate");
        auto* messageTitle = f->control<QLabel>("lblTitreMessage");
        dateTitle->setFocus(Qt::TabFocusReason);
        QVERIFY(dateTitle->font().underline());
        QTest::keyClick(dateTitle, Qt::Key_Space);
        QVERIFY(dateTitle->font().bold());
        QVERIFY(!messageTitle->font().underline());
        messageTitle->setFocus(Qt::TabFocusReason);
        QVERIFY(!dateTitle->font().underline());
        QVERIFY(dateTitle->font().bold());
        QVERIFY(messageTitle->font().underline());
        QVERIFY(!messageTitle->font().bold());
    }

    void theChooserShortcutsAnswerTheKeyboard_data() {
        QTest::addColumn<QByteArray>("shortcut");
        QTest::addColumn<QString>("way");
        QTest::newRow("program folder, space") << QByteArray("Ilvane") << "space";
        QTest::newRow("desktop, return") << QByteArray("Desktop") << "return";
        QTest::newRow("documents, screen reader") << QByteArray("Mydocs") << "press";
    }
    void theChooserShortcutsAnswerTheKeyboard() {
        QFETCH(QByteArray, shortcut);
        QFETCH(QString, way);
        const QString folder = QDir::cleanPath(f->dir.path());
        f->fake.settings.write(IlvaneSettings::DesktopFolderPath, folder);
        f->fake.settings.write(IlvaneSettings::DocumentsFolderPath, folder);
        frmCherche chooser(f->context, nullptr, true);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        auto* picture = child<QLabel>(&chooser, shortcut.constData());
        QVERIFY(picture->focusPolicy() & Qt::TabFocus);
        QCOMPARE(chooser.folder(), QStringLiteral("/"));
        if (way == QStringLiteral("press")) {
            press(picture);
        } else {
            picture->setFocus(Qt::TabFocusReason);
            QTest::keyClick(picture, way == QStringLiteral("space") ? Qt::Key_Space : Qt::Key_Return);
        }
        QTRY_COMPARE(chooser.folder(), folder);
        QVERIFY(f->fake.dialogs.messages.isEmpty());
        // Enter on a shortcut is the shortcut's, not the default button's: the chooser stays open.
        QVERIFY(chooser.isVisible());
    }

    void theWeekdayIsChosenWithTheKeyboard() {
        f->start();
        QComboBox* words = f->words();
        QVERIFY(words->focusPolicy() & Qt::TabFocus);
        words->setFocus(Qt::TabFocusReason);
        QTest::keyClick(words, Qt::Key_Down);
        QCOMPARE(f->editor().kind(), ScheduleKind::EveryWeekday);
        QCOMPARE(f->editor().weekdayWord(), words->itemText(0));
        QTest::keyClick(words, Qt::Key_Down);
        QCOMPARE(f->editor().weekdayWord(), words->itemText(1));
        QVERIFY(f->option(5)->isChecked());
    }

    void theRowsAreChosenWithArrowsAndOpenedWithEnter_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
    }
    void theRowsAreChosenWithArrowsAndOpenedWithEnter() {
        QFETCH(int, key);
        f->start({{"Tous", "Start", "premier"},
                  {"15/03/05", "Start", "second"},
                  {"lundis", "10:00", "troisième"}});
        QTreeView* list = f->list().listView();
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(f->list().selectedRow(), 1);
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(f->editor().saveCaption(), AlertEditor::ModifyCaption);
        QCOMPARE(f->editor().kind(), ScheduleKind::OnDate);
        QCOMPARE(f->editor().dateText(), QStringLiteral("15/03/05"));
        QCOMPARE(f->editor().messageText(), QStringLiteral("second"));
        QVERIFY(f->fake.dialogs.messages.isEmpty());
    }

    // Enter on a list whose cursor row is not selected yet opens that row, not "nothing selected".
    void enterOpensTheCursorRow() {
        f->start({{"Tous", "Start", "premier"}, {"lundis", "10:00", "second"}});
        QTreeView* list = f->list().listView();
        list->setCurrentIndex(f->window->alertList().index(1, 0));
        f->list().clearSelection();
        list->setCurrentIndex(f->window->alertList().index(1, 0));
        list->selectionModel()->clearSelection();
        QCOMPARE(f->list().selectedRow(), -1);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(f->editor().messageText(), QStringLiteral("second"));
        QCOMPARE(f->editor().saveCaption(), AlertEditor::ModifyCaption);
        QVERIFY(f->fake.dialogs.messages.isEmpty());
    }

    void theSkinnerPictureIsNamed() {
        f->start();
        QCOMPARE(accessibleName(f->control<QPushButton>("CmdIlvaneSkinner")),
                 QStringLiteral("Ilvane Skinner"));
    }

    // The options' page buttons show their page however they are pressed: the screen reader's action on
    // a checkable button toggles it without a click.
    void theOptionPagesFollowTheirButtons_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("screen reader") << "accessible";
        QTest::newRow("space") << "space";
        QTest::newRow("click") << "click";
    }
    void theOptionPagesFollowTheirButtons() {
        QFETCH(QString, way);
        f->start();
        f->control<QPushButton>("cmdOptions")->click();
        auto* pages = f->control<QStackedWidget>("optionsPages");
        QCOMPARE(pages->currentIndex(), int(frameOptions::DemPage));
        auto* tab = f->control<QPushButton>("OptDorClock");
        if (way == QStringLiteral("accessible")) {
            QAccessibleActionInterface* actions = accessible(tab)->actionInterface();
            QVERIFY(actions);
            const QStringList names = actions->actionNames();
            QVERIFY(!names.isEmpty());
            actions->doAction(names.first()); // what the screen reader offers first: toggle
        } else if (way == QStringLiteral("space")) {
            tab->setFocus(Qt::TabFocusReason);
            QTest::keyClick(tab, Qt::Key_Space);
        } else {
            QTest::mouseClick(tab, Qt::LeftButton);
        }
        QTRY_VERIFY(tab->isChecked());
        QTRY_COMPARE(pages->currentIndex(), int(frameOptions::DorClockPage));
        QVERIFY(!f->control<QPushButton>("OptDem")->isChecked());
        QVERIFY(f->control<QWidget>("FrameDorClock")->isVisible());
        QVERIFY(!f->control<QWidget>("FrameDem")->isVisible());
    }

    // "I N A C T I F" comes and goes in a place of its own: the clock frames stay where they are.
    void theClockFramesStayWhileInactive() {
        f->start();
        QWidget* timeFrame = f->control<QLabel>("Label1")->parentWidget();
        QWidget* dateFrame = f->control<QLabel>("Label2")->parentWidget();
        const QRect timeBefore = timeFrame->geometry();
        const QRect dateBefore = dateFrame->geometry();
        QAction* activation =
            f->window->trayWindow().menu().findChild<QAction*>(QStringLiteral("mnuActivIlvane"));
        QVERIFY(activation);

        activation->trigger();
        QApplication::processEvents();
        auto* inactive = f->control<QLabel>("lblInactif");
        QVERIFY(inactive->isVisible());
        QCOMPARE(timeFrame->geometry(), timeBefore);
        QCOMPARE(dateFrame->geometry(), dateBefore);
        QVERIFY(!inactive->geometry().intersects(timeFrame->geometry()));
        QVERIFY(inactive->width() >= inactive->sizeHint().width());

        activation->trigger();
        QApplication::processEvents();
        QVERIFY(inactive->isHidden());
        QCOMPARE(timeFrame->geometry(), timeBefore);
        QCOMPARE(dateFrame->geometry(), dateBefore);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
