/*
 * Tests deleting the selected alert with the delete button of an editor fixture that starts with
 * three rows. It covers the confirmation window's texts and answers, the option not to show it
 * again, deletion by a right-button release over the list, deleting with no selection or the only
 * row, deleting from a sorted list, and a failed rewrite. onNextModal registers a callback for the
 * next frmKill window, so it is always set up before the click that opens that window. Checks read
 * back both the list rows and the raw profile bytes, built from headerBytes and recordBytes.
 */
#include "editorfixture.h"

#include "editor/frmkill.h"

#include <QMouseEvent>

#include <cerrno>

// Deleting the selected alert, with or without the confirmation window.
class TestEditorDelete : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;

    // Stored by init; tests that need other rows reset the fixture and start it again.
    const QList<AlertRow> three{
        {"Tous", "Start", "un"}, {"25/12/04", "14:30", "deux"}, {"lundis", "08:00", "trois"}};

    QPushButton* deleteButton() { return f->control<QPushButton>("cmdIlvaneKILL"); }

    // Reads a named child's text whatever its widget type: a line edit first, then a label, and a
    // plain-text edit as the last case, which child expects to exist.
    static QString text(QWidget* window, const char* name) {
        if (auto* line = window->findChild<QLineEdit*>(QString::fromLatin1(name)))
            return line->text();
        if (auto* label = window->findChild<QLabel*>(QString::fromLatin1(name)))
            return label->text();
        return child<QPlainTextEdit>(window, name)->toPlainText();
    }

    // Clicks a named button of the confirmation window, answering it with that button.
    static void answer(frmKill* window, const char* button) { child<QPushButton>(window, button)->click(); }

private slots:
    void init() {
        f = std::make_unique<EditorFixture>();
        f->start(three);
    }
    void cleanup() { f.reset(); }

    void theWindowAndYes() {
        QStringList shown;
        bool checkUnticked = false;
        // Captures every visible text while the window is still open, then answers Oui with
        // Command1.
        onNextModal<frmKill>([&](frmKill* window) {
            shown << window->windowTitle() << text(window, "Label1") << text(window, "Label2")
                  << text(window, "txtDate") << text(window, "Label3") << text(window, "txtHeure")
                  << text(window, "Label4") << text(window, "txtMessage")
                  << child<QCheckBox>(window, "Check1")->text()
                  << child<QPushButton>(window, "Command1")->text()
                  << child<QPushButton>(window, "Command2")->text();
            // Records that the "do not show again" box starts unticked.
            checkUnticked = !child<QCheckBox>(window, "Check1")->isChecked();
            answer(window, "Command1");
        });
        f->list().selectRow(1);
        deleteButton()->click();

        QCOMPARE(shown,
                 (QStringList{"Confirmation", "Etes-vous sûr de vouloir supprimer le message suivant ?",
                              "Date :", "25/12/04", "Heure :", "14:30", "Message :", "deux",
                              "Ne plus afficher cette fenêtre", "Oui", "Non"}));
        QVERIFY(checkUnticked);
        // Answering Oui stores true in the shared state.
        QCOMPARE(f->state.DeleteConfirmed, std::optional<bool>(true));
        // Only row 1 is removed, and the other two keep their order.
        QCOMPARE(f->rows(), (QList<AlertRow>{three[0], three[2]}));
        // The old last record stays after the new count.
        QCOMPARE(f->profileBytes(), headerBytes(2) + recordBytes("Tous", "Start", "un") +
                                        recordBytes("lundis", "08:00", "trois") +
                                        recordBytes("lundis", "08:00", "trois"));
        // The deletion leaves the save button in its plain saving caption.
        QCOMPARE(f->saveButton()->text(), QStringLiteral("Enregistrer"));
    }

    // Every way of not saying "Oui" deletes nothing.
    void noDeletion_data() {
        // Each way is an int that the switch in noDeletion maps to one gesture.
        QTest::addColumn<int>("way");
        QTest::newRow("Non") << 0;
        // Return is expected not to act as Oui.
        QTest::newRow("Enter") << 1;
        QTest::newRow("close box") << 2;
        QTest::newRow("Escape") << 3;
    }

    void noDeletion() {
        QFETCH(int, way);
        f->state.DeleteConfirmed = true; // the answer of an earlier window
        const QByteArray before = f->profileBytes();
        onNextModal<frmKill>([way](frmKill* window) {
            switch (way) {
            case 0:
                answer(window, "Command2");
                break;
            case 1:
                QTest::keyClick(window, Qt::Key_Return);
                break;
            case 2:
                window->close();
                break;
            case 3:
                QTest::keyClick(window, Qt::Key_Escape);
                break;
            }
        });
        f->list().selectRow(0);
        deleteButton()->click();
        // Whatever the gesture, the earlier true is overwritten with false.
        QCOMPARE(f->state.DeleteConfirmed, std::optional<bool>(false));
        QCOMPARE(f->rows(), three);
        // The profile bytes stay exactly as they were before the click.
        QCOMPARE(f->profileBytes(), before);
    }

    void whatTheWindowShowsOfALaunch_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // Each launch message is a prefix and a target. The window shows a label chosen by the
        // prefix and the target without the prefix.
        QTest::newRow("program") << "Lancer:/usr/bin/xclock"
                                 << "Programme :"
                                 << "/usr/bin/xclock";
        QTest::newRow("media") << "Jouer:/home/marie/noël.mp3"
                               << "Média :"
                               << "/home/marie/noël.mp3";
        // A system action in braces is shown as stored, under the program label.
        QTest::newRow("system action") << "Lancer:{:ShutDown:}"
                                       << "Programme :"
                                       << "{:ShutDown:}";
    }

    void whatTheWindowShowsOfALaunch() {
        QFETCH(QString, message);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        f.reset();
        f = std::make_unique<EditorFixture>();
        // A fresh fixture holding one row with this row's message.
        f->start({{QStringLiteral("jours"), QStringLiteral("12:00"), message}});
        f->window->ReloadAlertList(); // "jours" with its blanks
        QStringList texts;
        onNextModal<frmKill>([&](frmKill* window) {
            texts << text(window, "Label4") << text(window, "txtMessage") << text(window, "txtDate");
            answer(window, "Command2");
        });
        f->list().selectRow(0);
        deleteButton()->click();
        // The date box shows "jours" without the blanks that the reload added to the list.
        QCOMPARE(texts, (QStringList{label, shown, "jours"}));
        // The window showed them from the shared current record.
        QCOMPARE(f->state.currentRecord, AlertRecord::fromTexts("jours", "12:00", shown));
    }

    void notShowingTheWindowAgain() {
        onNextModal<frmKill>([](frmKill* window) {
            // Ticking Check1 and then answering Non keeps the rows but turns the confirmation off.
            child<QCheckBox>(window, "Check1")->click();
            answer(window, "Command2");
        });
        f->list().selectRow(0);
        deleteButton()->click();
        QCOMPARE(f->rows(), three); // "Non" this time
        QVERIFY(f->state.SkipDeleteConfirm);

        {
            // Counts the dialogs opened in this block; none is expected once confirmation is off.
            ModalCloser<QDialog> windows;
            f->list().selectRow(0);
            deleteButton()->click();
            QCOMPARE(windows.count, 0);
            // Without the window, the click deletes row 0 at once.
            QCOMPARE(f->rows(), (QList<AlertRow>{three[1], three[2]}));
        }

        // A right-button press on "Supprimer" brings the window back, for this deletion and the next.
        f->list().selectRow(0);
        bool asked = false;
        onNextModal<frmKill>([&](frmKill* window) {
            asked = true;
            answer(window, "Command2");
        });
        // The right button turns confirmation back on before asking. Non then keeps both remaining
        // rows.
        QTest::mousePress(deleteButton(), Qt::RightButton);
        QTest::mouseRelease(deleteButton(), Qt::RightButton);
        QTRY_VERIFY(asked);
        QVERIFY(!f->state.SkipDeleteConfirm);
        QCOMPARE(f->rows().size(), 2);
    }

    void aRightButtonReleaseOverTheListDeletes() {
        QTreeView* list = f->list().listView();
        // The centre of the third row's first cell, where the right button is pressed and
        // released.
        const QPoint overLast = list->visualRect(f->window->alertList().index(2, 0)).center();
        onNextModal<frmKill>([](frmKill* window) { answer(window, "Command1"); });
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, overLast);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, overLast);
        // Only the third row goes, although no row was selected first, so the release deletes the
        // row under the pointer.
        QTRY_COMPARE(f->rows(), (QList<AlertRow>{three[0], three[1]}));
    }

    void withoutASelectedRow_data() {
        QTest::addColumn<bool>("skip");
        QTest::newRow("confirmation on: nothing happens") << false;
        QTest::newRow("confirmation off: the file is rewritten") << true;
    }

    void withoutASelectedRow() {
        QFETCH(bool, skip);
        f.reset();
        f = std::make_unique<EditorFixture>();
        f->start(); // a new profile: the line "0"
        f->state.SkipDeleteConfirm = skip;
        // Puts the editor into modifying mode so that the save button's caption shows whether the
        // deletion ends it.
        f->editor().startModifying();
        ModalCloser<QDialog> windows;
        deleteButton()->click();
        QCOMPARE(windows.count, 0);
        // With confirmation on, nothing is written and the file keeps its bare "0" line ending in
        // CRLF. With it off, the file is rewritten as an empty header and the modification ends.
        QCOMPARE(f->profileBytes(), skip ? headerBytes(0) : QByteArray("0\r\n"));
        QCOMPARE(f->saveButton()->text(), skip ? QStringLiteral("Enregistrer") : QStringLiteral("Modifier"));
    }

    void deletingTheOnlyRow() {
        f.reset();
        f = std::make_unique<EditorFixture>();
        f->start({{"Tous", "Start", "seule"}});
        f->state.SkipDeleteConfirm = true;
        f->list().selectRow(0);
        deleteButton()->click();
        QVERIFY(f->rows().isEmpty());
        // The count drops to zero, yet the old record is still expected after the header.
        QCOMPARE(f->profileBytes(), headerBytes(0) + recordBytes("Tous", "Start", "seule"));
    }

    void aDeletionFromASortedListWritesTheSortedOrder() {
        QTest::mouseClick(f->control<QLabel>("lblTitreMessage"), Qt::LeftButton); // deux, trois, un
        f->state.SkipDeleteConfirm = true;
        f->list().selectRow(0);
        deleteButton()->click();
        // Only the first 942 bytes (3 × 314) are compared. They must be the new header and the two
        // remaining rows in sorted order, trois then un, once deux at row 0 is gone.
        QCOMPARE(f->profileBytes().left(3 * 314), headerBytes(2) + recordBytes("lundis", "08:00", "trois") +
                                                      recordBytes("Tous", "Start", "un"));
    }

    void aDeletionEndsTheModification() {
        f->state.SkipDeleteConfirm = true;
        f->list().selectRow(0);
        // Opens row 0 into the editor, which puts it in modifying mode, and then deletes row 2.
        f->window->editorController()->openSelected();
        f->list().selectRow(2);
        deleteButton()->click();
        QCOMPARE(f->saveButton()->text(), QStringLiteral("Enregistrer"));
        // The next save adds a row and removes none.
        f->saveButton()->click();
        // The save appends a copy of the opened row 0, and no row is replaced.
        QCOMPARE(f->rows(), (QList<AlertRow>{three[0], three[1], three[0]}));
    }

    void aFailedRewriteIsReported() {
        f->state.SkipDeleteConfirm = true;
        // The faked file system fails at the write step with EIO.
        f->fake.files.failAt = LinuxFileSystem::WriteStep::Write;
        f->fake.files.errorNumber = EIO;
        const QByteArray before = f->profileBytes();
        f->list().selectRow(0);
        deleteButton()->click();
        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        // The message is a fixed French prefix, a CRLF and the system's text for the error number.
        QCOMPARE(f->fake.dialogs.messages.first().text,
                 QStringLiteral("Une erreur est survenue :\r\n") + systemErrorText(EIO));
        QCOMPARE(f->fake.dialogs.messages.first().title, QStringLiteral("Erreur"));
        // The failed rewrite leaves the profile bytes unchanged.
        QCOMPARE(f->profileBytes(), before);
    }
};

QTEST_MAIN(TestEditorDelete)
#include "tst_editordelete.moc"
