/*
 * Checks the editor's main window, the file chooser, the deletion confirmation and the options
 * pages as a keyboard user and a screen reader meet them. Every test gets a fresh EditorFixture
 * from init and loses it in cleanup, so no window, setting or row carries over from one test or
 * data row to the next. The helpers at the top go through QAccessible: accessible() ends the run
 * when a widget has no interface, readText() reads the whole text interface, and press() fires the
 * press action and then lets events run so that its effects are there for the next comparison.
 * Each data-driven test pairs a _data slot of rows with a slot that fetches them by column name.
 */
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
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

// qFatal stops the whole run: QVERIFY's bare return cannot leave a function that returns a
// pointer, and every caller uses the result at once, so null must never come back.
QAccessibleInterface* accessible(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(widget->objectName()));
    return iface;
}

// The name the accessibility layer reports, which is not always QWidget::accessibleName: the combo
// box rows below show the two parting.
QString accessibleName(QWidget* widget) {
    return accessible(widget)->text(QAccessible::Name);
}

// The text a screen reader reads through the text interface, all of it.
QString readText(QWidget* widget) {
    // Reads from offset 0 to characterCount, so the whole text; a widget with no text interface
    // gives a marker string instead of a null dereference, so the comparison fails with a readable
    // value.
    QAccessibleTextInterface* text = accessible(widget)->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text interface>");
}

// The press action, as a screen reader triggers it, and the events it leads to.
void press(QWidget* widget) {
    // A failing QVERIFY here records the failure and returns from press only; the calling test
    // goes on to its next step.
    QAccessibleActionInterface* actions = accessible(widget)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The action's effects, such as a sort, may wait on queued events; running them here lets the
    // caller compare straight away.
    QApplication::processEvents();
}

} // namespace

// The program without a mouse and with a screen reader: the controls' names and roles, the masked boxes'
// texts, and the keys and the accessibility actions that do what a click does.
class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;

    // The messages in the model's row order, which is how the sort tests see the effect of a
    // title.
    QStringList messages() {
        QStringList texts;
        for (const AlertRow& row : f->rows())
            texts << row.message;
        return texts;
    }

private slots:
    // A new fixture for each test, so every test starts from an unshown window with a cleared
    // state.
    void init() { f = std::make_unique<EditorFixture>(); }
    // Destroying the fixture closes its windows before the next test builds its own.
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
    // The combo box row compares the property set on the widget; every other row compares what the
    // accessibility layer reports.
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
        // The window's name is compared with its own title rather than with fixed text, so a
        // change of title does not break the test.
        QCOMPARE(accessible(f->window.get())->role(), QAccessible::Window);
        QCOMPARE(accessibleName(f->window.get()), f->window->windowTitle());
    }

    // The caption that names the message field follows the message's prefix: "Lancer:" gives
    // "Programme", "Jouer:" gives "Média", and a plain text gives "Message".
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
        // The confirmation is built and never shown; its fields are read through the accessibility
        // layer all the same.
        frmKill window(f->state, {QStringLiteral("15/06/04"), QStringLiteral("10:30"), message});
        QCOMPARE(accessibleName(child<QWidget>(&window, "txtDate")), QStringLiteral("Date"));
        QCOMPARE(accessibleName(child<QWidget>(&window, "txtHeure")), QStringLiteral("Heure"));
        QCOMPARE(accessibleName(child<QWidget>(&window, "txtMessage")), messageName);
        QCOMPARE(readText(child<QWidget>(&window, "txtDate")), QStringLiteral("15/06/04"));
    }

    // The role column holds ints, as QFETCH needs a type it knows and QAccessible::Role would have
    // to be registered first.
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
        // Compared as ints, to match the type of the data column.
        QCOMPARE(int(accessible(widget)->role()), role);
    }

    // A masked box reads as it is shown, placeholders included, not as the characters typed.
    void theMaskedBoxesReadAsShown_data() {
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // An underscore stands for a place not yet filled; "150604" fills all six digit places,
        // and the separators stay where they are, giving "15/06/04".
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
        // The kind is chosen before typing: the refusal test below shows another kind hiding the
        // date box and emptying it.
        f->editor().selectKind(ScheduleKind::OnDateAndTime);
        auto* edit = f->control<QLineEdit>(box.constData());
        EditorFixture::type(edit, typed);
        // The shown text must come out the same through the widget, the Value text and the text
        // interface, and the interface's cursor must stand where the widget's does, so that a
        // screen reader's caret agrees with the screen.
        QCOMPARE(edit->displayText(), shown);
        QCOMPARE(accessible(edit)->role(), QAccessible::EditableText);
        QCOMPARE(accessible(edit)->text(QAccessible::Value), shown);
        QCOMPARE(readText(edit), shown);
        QCOMPARE(accessible(edit)->textInterface()->cursorPosition(), edit->cursorPosition());
    }

    // Assistive software writes into a masked box as typing does: digits into digit places, the
    // separators kept, offsets in the shown text, and the box tells the change as an edit. "set" is what
    // the accessibility bus makes of a request to set the whole text.
    void theMaskedBoxesAreWrittenAsTyped_data() {
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("a time set") << QByteArray("MaskEdBox") << "__:__" << "set" << 0 << 0 << "14:30" << "14:30";
        // "1430" fills the digit places in turn and skips the colon: 1 and 4 go to the hours, 3
        // and 0 to the minutes, giving "14:30" over the old "09:15".
        QTest::newRow("a time set without its colon") << QByteArray("MaskEdBox") << "09:15" << "set" << 0 << 0 << "1430" << "14:30";
        // The letter finds no place: 1 and 4 fill the hours, "h" is dropped, and 3 and 0 fill the
        // minutes.
        QTest::newRow("a time set with a letter") << QByteArray("MaskEdBox") << "__:__" << "set" << 0 << 0 << "14h30" << "14:30";
        QTest::newRow("a date set") << QByteArray("MaskEdBoxDate") << "__/__/__" << "set" << 0 << 0 << "25/12/27" << "25/12/27";
        // A set replaces the whole text, so the old date does not survive behind the single digit.
        QTest::newRow("a date set in part") << QByteArray("MaskEdBoxDate") << "15/06/04" << "set" << 0 << 0 << "2" << "2_/__/__";
        QTest::newRow("a date set as shown") << QByteArray("MaskEdBoxDate") << "15/06/04" << "set" << 0 << 0 << "2_/0_/__" << "2_/0_/__";
        QTest::newRow("a date emptied") << QByteArray("MaskEdBoxDate") << "15/06/04" << "set" << 0 << 0 << "" << "__/__/__";
        // A date has six digit places, so of "2027" only "20" finds room.
        QTest::newRow("too long a date") << QByteArray("MaskEdBoxDate") << "__/__/__" << "set" << 0 << 0 << "25/12/2027" << "25/12/20";
        QTest::newRow("a digit inserted") << QByteArray("MaskEdBoxDate") << "__/__/__" << "insert" << 0 << 0 << "2" << "2_/__/__";
        QTest::newRow("digits inserted over others") << QByteArray("MaskEdBox") << "09:30" << "insert" << 3 << 3 << "45" << "09:45";
        // Insertion writes over digits: 7 at offset 1, the colon at 2 is skipped, 4 at 3 and 5 at
        // 4, giving "07:45".
        QTest::newRow("digits inserted across a colon") << QByteArray("MaskEdBox") << "09:30" << "insert" << 1 << 1 << "745" << "07:45";
        // Offset 2 is the slash, so the digit goes to the next digit place, offset 3.
        QTest::newRow("a digit inserted at a slash") << QByteArray("MaskEdBoxDate") << "__/__/__" << "insert" << 2 << 2 << "1" << "__/1_/__";
        QTest::newRow("a letter inserted") << QByteArray("MaskEdBox") << "09:30" << "insert" << 0 << 0 << "h" << "09:30";
        // Offset 5 is past the last digit place, so nothing is written.
        QTest::newRow("inserted at the end") << QByteArray("MaskEdBox") << "09:30" << "insert" << 5 << 5 << "1" << "09:30";
        QTest::newRow("the hours deleted") << QByteArray("MaskEdBox") << "09:30" << "delete" << 0 << 2 << "" << "__:30";
        // Offsets 1 to 4 clear the 5 and the 0 and keep the slash between them: "1_/_6/04".
        QTest::newRow("a slash deleted") << QByteArray("MaskEdBoxDate") << "15/06/04" << "delete" << 1 << 4 << "" << "1_/_6/04";
        // An end of -1 runs to the end of the text, so everything from offset 3 is cleared.
        QTest::newRow("deleted to the end") << QByteArray("MaskEdBoxDate") << "15/06/04" << "delete" << 3 << -1 << "" << "15/__/__";
        QTest::newRow("nothing deleted") << QByteArray("MaskEdBox") << "09:30" << "delete" << 2 << 2 << "" << "09:30";
        QTest::newRow("the minutes replaced") << QByteArray("MaskEdBox") << "09:30" << "replace" << 3 << 5 << "45" << "09:45";
        // The whole range 0 to 2 is cleared and the one digit written at its start, leaving the
        // second day place empty.
        QTest::newRow("a day replaced by one digit") << QByteArray("MaskEdBoxDate") << "15/06/04" << "replace" << 0 << 2 << "3" << "3_/06/04";
        // An end past the five characters makes the whole request do nothing, as does the negative
        // offset in the next row.
        QTest::newRow("an offset past the text") << QByteArray("MaskEdBox") << "09:30" << "delete" << 3 << 6 << "" << "09:30";
        QTest::newRow("a negative offset") << QByteArray("MaskEdBox") << "09:30" << "insert" << -1 << -1 << "1" << "09:30";
        // clang-format on
    }
    void theMaskedBoxesAreWrittenAsTyped() {
        QFETCH(QByteArray, box);
        QFETCH(QString, before);
        QFETCH(QString, operation);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        f->start();
        f->editor().selectKind(ScheduleKind::OnDateAndTime);
        auto* edit = f->control<QLineEdit>(box.constData());
        // setText gives the starting text without a textEdited signal; the comparison that follows
        // checks that the row's "before" is indeed what is shown.
        edit->setText(before);
        QCOMPARE(edit->displayText(), before);
        QAccessibleEditableTextInterface* editable = accessible(edit)->editableTextInterface();
        QVERIFY(editable);
        // textEdited is emitted for the user's editing and not for setText, so its presence shows
        // that the write was taken as typing.
        QSignalSpy edited(edit, &QLineEdit::textEdited);

        // "set" replaces from 0 to the current character count, the range the bus asks for when
        // the whole text is set.
        if (operation == QStringLiteral("set"))
            editable->replaceText(0, accessible(edit)->textInterface()->characterCount(), text);
        else if (operation == QStringLiteral("insert"))
            editable->insertText(start, text);
        else if (operation == QStringLiteral("delete"))
            editable->deleteText(start, end);
        else
            editable->replaceText(start, end, text);

        QCOMPARE(edit->displayText(), shown);
        QCOMPARE(readText(edit), shown);
        QCOMPARE(accessible(edit)->text(QAccessible::Value), shown);
        // The signal is needed only when the shown text changed; it carries text(), the value
        // without the placeholders, so it is compared with text() and not with displayText().
        if (shown != before) {
            QVERIFY(!edited.isEmpty());
            QCOMPARE(edited.last().at(0).toString(), edit->text());
        }
    }

    // A box the user cannot type into refuses what assistive software writes, and tells no change.
    void theMaskedBoxesRefuseWhereTypingCannot_data() {
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only") << "read-only";
        QTest::newRow("disabled") << "disabled";
        // A hidden box holds its empty text: a date written there would be saved with "at every start".
        QTest::newRow("hidden with its frame") << "hidden";
    }
    void theMaskedBoxesRefuseWhereTypingCannot() {
        QFETCH(QString, why);
        f->start();
        f->editor().selectKind(ScheduleKind::OnDateAndTime);
        QLineEdit* edit = f->dateBox();
        edit->setText(QStringLiteral("15/06/04"));
        if (why == QStringLiteral("read-only"))
            edit->setReadOnly(true);
        else if (why == QStringLiteral("disabled"))
            edit->setEnabled(false);
        else
            f->editor().selectKind(ScheduleKind::TodayAt); // hides the date and empties its box
        // Read after the condition is applied, since the hidden case has already emptied the box.
        const QString before = edit->displayText();
        QAccessibleEditableTextInterface* editable = accessible(edit)->editableTextInterface();
        QVERIFY(editable);
        // textChanged fires on any change, programmatic ones included, so an empty spy shows that
        // none of the three writes got through.
        QSignalSpy changed(edit, &QLineEdit::textChanged);
        // A replace, an insert and a delete in turn: each kind of write must be refused on its
        // own.
        editable->replaceText(0, 8, QStringLiteral("25/12/27"));
        editable->insertText(0, QStringLiteral("1"));
        editable->deleteText(0, 8);
        QCOMPARE(edit->displayText(), before);
        QVERIFY(changed.isEmpty());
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
        // The rows are in neither date nor message order: b on 15/03/03, a on 01/01/03, c on
        // 20/05/04.
        f->start({{"15/03/03", "Start", "b"}, {"01/01/03", "Start", "a"}, {"20/05/04", "Start", "c"}});
        auto* dateTitle = f->control<QLabel>("lblTitreDate");
        auto* messageTitle = f->control<QLabel>("lblTitreMessage");
        // The press way calls the action with no focus; the key ways first give the title the
        // focus with a Tab reason, since a key reaches only the focused widget.
        const auto act = [&](QLabel* title) {
            if (way == QStringLiteral("press")) {
                press(title);
                return;
            }
            title->setFocus(Qt::TabFocusReason);
            const Qt::Key key = way == QStringLiteral("space")    ? Qt::Key_Space
                                : way == QStringLiteral("return") ? Qt::Key_Return
                                                                  : Qt::Key_Enter;
            // A keypad Enter carries KeypadModifier, as it does from a real keypad.
            QTest::keyClick(title, key, way == QStringLiteral("enter") ? Qt::KeypadModifier : Qt::NoModifier);
        };

        act(dateTitle);
        // Sorting by the dates as dates, not as text: 01/01/03, then 15/03/03, then 20/05/04.
        QCOMPARE(messages(), (QStringList{"a", "b", "c"}));
        QVERIFY(dateTitle->font().bold());
        // The same title a second time reverses the order.
        act(dateTitle);
        QCOMPARE(messages(), (QStringList{"c", "b", "a"}));
        // Another title sorts by its own column and takes the bold from the first.
        act(messageTitle);
        QCOMPARE(messages(), (QStringList{"a", "b", "c"}));
        QVERIFY(messageTitle->font().bold());
        QVERIFY(!dateTitle->font().bold());
        QCOMPARE(accessible(messageTitle)->role(), QAccessible::Button);
    }

    void theTitlesAreReachedWithTabOnly() {
        f->start({{"Tous", "Start", "b"}});
        auto* dateTitle = f->control<QLabel>("lblTitreDate");
        // Tab focus without click focus, so the keyboard reaches the title and the mouse does not
        // take the focus away.
        QVERIFY(dateTitle->focusPolicy() & Qt::TabFocus);
        QVERIFY(!(dateTitle->focusPolicy() & Qt::ClickFocus));
        // From the save button the chain goes on to the date title, then the message title, then the list.
        QWidget* next = dateTitle->nextInFocusChain();
        // Skips what Tab skips: widgets without tab focus and hidden ones.
        while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible())
            next = next->nextInFocusChain();
        QCOMPARE(next, f->control<QWidget>("lblTitreMessage"));
        // A click sorts and leaves the focus where it was.
        f->messageBox()->setFocus();
        QTest::mouseClick(dateTitle, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f->messageBox());
        QVERIFY(dateTitle->font().bold());
        // No underline, since the underline marks the focus and the click did not move it.
        QVERIFY(!dateTitle->font().underline());
    }

    // The focused title is underlined and keeps its boldness as it comes and goes.
    void theFocusedTitleIsUnderlined() {
        // The underline follows the focus and the bold follows the sort, each without touching the
        // other.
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
        // Both shortcut settings point at the fixture's directory, and the program folder row
        // expects the same folder, so every row checks against one path.
        const QString folder = QDir::cleanPath(f->dir.path());
        f->fake.settings.write(IlvaneSettings::DesktopFolderPath, folder);
        f->fake.settings.write(IlvaneSettings::DocumentsFolderPath, folder);
        frmCherche chooser(f->context, nullptr, true);
        chooser.show();
        // The chooser must be exposed for the focus and the keys to reach its shortcut pictures.
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        auto* picture = child<QLabel>(&chooser, shortcut.constData());
        QVERIFY(picture->focusPolicy() & Qt::TabFocus);
        // The chooser starts at "/", so a folder change shows that the shortcut worked.
        QCOMPARE(chooser.folder(), QStringLiteral("/"));
        if (way == QStringLiteral("press")) {
            press(picture);
        } else {
            picture->setFocus(Qt::TabFocusReason);
            QTest::keyClick(picture, way == QStringLiteral("space") ? Qt::Key_Space : Qt::Key_Return);
        }
        // QTRY, since the chooser may reach its new folder only once further events have run.
        QTRY_COMPARE(chooser.folder(), folder);
        // No message was shown on the way, such as an error about the folder.
        QVERIFY(f->fake.dialogs.messages.isEmpty());
        // Enter on a shortcut is the shortcut's, not the default button's: the chooser stays open.
        QVERIFY(chooser.isVisible());
    }

    void theWeekdayIsChosenWithTheKeyboard() {
        f->start();
        QComboBox* words = f->words();
        QVERIFY(words->focusPolicy() & Qt::TabFocus);
        words->setFocus(Qt::TabFocusReason);
        // A Down key in the weekday box alone switches the kind to EveryWeekday and checks
        // Option5, with no click on the option.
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
        // Down, Down and Up leave the cursor on row 1.
        QCOMPARE(f->list().selectedRow(), 1);
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(f->editor().saveCaption(), AlertEditor::ModifyCaption);
        // The row's "15/03/05" with "Start" opens as the OnDate kind, with its date and message
        // loaded and the button turned to its modify caption.
        QCOMPARE(f->editor().kind(), ScheduleKind::OnDate);
        QCOMPARE(f->editor().dateText(), QStringLiteral("15/03/05"));
        QCOMPARE(f->editor().messageText(), QStringLiteral("second"));
        QVERIFY(f->fake.dialogs.messages.isEmpty());
    }

    // Enter on a list whose cursor row is not selected yet opens that row, not "nothing selected".
    void enterOpensTheCursorRow() {
        f->start({{"Tous", "Start", "premier"}, {"lundis", "10:00", "second"}});
        QTreeView* list = f->list().listView();
        // The current index is set through the view and the selection then cleared both through
        // the frame and through the selection model, so the cursor rests on row 1 while
        // selectedRow reports -1.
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
        // The options open on DemPage, so reaching DorClockPage shows that the button moved the
        // page.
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
        // QTRY, since the toggle and the page change may arrive through queued events.
        QTRY_VERIFY(tab->isChecked());
        QTRY_COMPARE(pages->currentIndex(), int(frameOptions::DorClockPage));
        // The page buttons exclude one another: checking one unchecks the other.
        QVERIFY(!f->control<QPushButton>("OptDem")->isChecked());
        QVERIFY(f->control<QWidget>("FrameDorClock")->isVisible());
        QVERIFY(!f->control<QWidget>("FrameDem")->isVisible());
    }

    // "I N A C T I F" comes and goes in a place of its own: the clock frames stay where they are.
    void theClockFramesStayWhileInactive() {
        f->start();
        // The frames are found as the parents of their labels and measured before and after.
        QWidget* timeFrame = f->control<QLabel>("Label1")->parentWidget();
        QWidget* dateFrame = f->control<QLabel>("Label2")->parentWidget();
        const QRect timeBefore = timeFrame->geometry();
        const QRect dateBefore = dateFrame->geometry();
        // The tray menu's activation action toggles, so triggering it twice brings the program
        // back to active.
        QAction* activation =
            f->window->trayWindow().menu().findChild<QAction*>(QStringLiteral("mnuActivIlvane"));
        QVERIFY(activation);

        activation->trigger();
        QApplication::processEvents();
        auto* inactive = f->control<QLabel>("lblInactif");
        QVERIFY(inactive->isVisible());
        QCOMPARE(timeFrame->geometry(), timeBefore);
        QCOMPARE(dateFrame->geometry(), dateBefore);
        // The label takes a place of its own, off the time frame.
        QVERIFY(!inactive->geometry().intersects(timeFrame->geometry()));
        // At least as wide as its size hint, so the spaced text is not cut.
        QVERIFY(inactive->width() >= inactive->sizeHint().width());

        activation->trigger();
        QApplication::processEvents();
        QVERIFY(inactive->isHidden());
        QCOMPARE(timeFrame->geometry(), timeBefore);
        QCOMPARE(dateFrame->geometry(), dateBefore);
    }
};

// QTEST_MAIN builds a QApplication, which the widgets under test need.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
