/*
 * Tests opening a stored alert into the editor, and the list's other pointer events. The main
 * table checks which schedule option, date, time, day word, message or launch path and
 * system-action box each stored row brings back, both at start-up and after a refresh.
 * prepareEditor first fills the editor with its own values, so a test can tell what an opening
 * overwrote from what it left alone. Other tests check that a reopened launch keeps its prefix
 * when saved, the warning shown with no selection, the notice for a shut-down alert on the NT
 * family, opening by double click, the current record set by a click, and a tooltip that follows
 * the selection.
 */
#include "editorfixture.h"

#include "editor/frmuseopt.h"

#include <QMouseEvent>

// An alert as stored, and what the editor shows once the alert is opened.
struct Opening {
    // The row as stored in the profile.
    QString date, time, message;
    // Index of the schedule option expected to be checked, as passed to option().
    int option;
    // Expected texts of the date and time boxes and of the day-word combo; an empty word skips the
    // combo checks.
    QString dateBox, timeBox, word;
    // True when the editor is expected in launch mode with the path box visible.
    bool launch;
    // Expected message and path texts, the name of the first ticked system-action box (empty for
    // none) and the expected chooser mode.
    QString messageBox, pathBox, ticked, chooserMode;
};
Q_DECLARE_METATYPE(Opening)

// Opening a stored alert into the editor, and the other pointer events of the list.
class TestEditorOpen : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;

    // What the editor holds before each opening, so that what an opening leaves alone shows.
    void prepareEditor() {
        // Option 3, with "010203" and "1111" typed into the masked boxes, gives a date of 01/02/03
        // and a time of 11:11.
        f->option(3)->click();
        EditorFixture::type(f->dateBox(), QStringLiteral("010203"));
        EditorFixture::type(f->timeBox(), QStringLiteral("1111"));
        f->typeMessage(QStringLiteral("avant"));
        // Switching to the program mode and ticking the disconnect box fills the path. Going back
        // to the message mode lets that path text carry into the opening.
        f->control<QPushButton>("optProg")->click();
        f->box("chkDeconect")->click();
        f->control<QPushButton>("optMessage")->click();
    }

    // Returns the first ticked one of the four system-action boxes, or an empty string when none
    // is ticked.
    QString tickedBox() {
        for (const char* name : {"chkSDown", "chkRedemarrer", "ChkVeille", "chkDeconect"})
            if (f->box(name)->isChecked())
                return QString::fromLatin1(name);
        return {};
    }

private slots:
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    void openingARow_data() {
        QTest::addColumn<bool>("refreshed"); // the list was filled by "Actualiser" rather than at start
        QTest::addColumn<Opening>("opening");

        // The editor held "avant" and a ticked "{:Disconnect:}" before: a message opening leaves the path.
        // clang-format off
        const std::pair<const char*, Opening> openings[] = {
            //                                 stored date, time, message          option  date box, time box, word   launch  message box, path box, ticked box, chooser
            {"every start, program",         {"Tous", "Start", "Lancer:/usr/bin/xclock",      1, "__/__/__", "__:__", "",          true,  "avant", "/usr/bin/xclock", "", "Exe"}},
            {"monday at start, message",     {"lundis", "00:00", "Bonjour",                   5, "__/__/__", "00:00", "lundis",    false, "Bonjour", "{:Disconnect:}", "chkDeconect", "Exe"}},
            {"every day",                    {"jours", "07:00", "Café",                       5, "__/__/__", "07:00", "jours",     false, "Café", "{:Disconnect:}", "chkDeconect", "Exe"}},
            {"wednesdays",                   {"mercredis", "18:00", "Piscine",                5, "__/__/__", "18:00", "mercredis", false, "Piscine", "{:Disconnect:}", "chkDeconect", "Exe"}},
            {"on a date, media",             {"25/12/04", "Start", "Jouer:/home/marie/noël.mp3", 2, "25/12/04", "__:__", "",       true,  "avant", "/home/marie/noël.mp3", "", "Music"}},
            {"date and time, restart",       {"25/12/04", "14:30", "Lancer:{:Restart:}",      3, "25/12/04", "14:30", "",          true,  "avant", "{:Restart:}", "chkRedemarrer", "Exe"}},
            // A message the user began with "Lancer:" opens as a launch of the rest.
            {"typed prefix",                 {"25/12/04", "14:30", "Lancer:notes du jour",    3, "25/12/04", "14:30", "",          true,  "avant", "notes du jour", "", "Exe"}},
            // No word chosen when it was saved: the date box cannot take the empty text and keeps its own.
            {"empty date",                   {"", "09:00", "Sans jour",                       3, "01/02/03", "09:00", "",          false, "Sans jour", "{:Disconnect:}", "chkDeconect", "Exe"}},
        };
        // clang-format on
        for (const bool refreshed : {false, true})
            for (const auto& [name, opening] : openings)
                QTest::addRow("%s, %s", name, refreshed ? "refreshed" : "at start") << refreshed << opening;

        // "Tous" with a time: read as the date-and-time kind; after a refresh the blanks after "Tous" make
        // it fall to the last rule, where the date box refuses "Tous" and keeps its text.
        // clang-format off
        QTest::newRow("Tous with a time, at start") << false << Opening{"Tous", "14:30", "Midi", 3, "__/__/__", "14:30", "", false, "Midi", "{:Disconnect:}", "chkDeconect", "Exe"};
        QTest::newRow("Tous with a time, refreshed") << true << Opening{"Tous", "14:30", "Midi", 3, "01/02/03", "14:30", "", false, "Midi", "{:Disconnect:}", "chkDeconect", "Exe"};
        // clang-format on
    }

    void openingARow() {
        QFETCH(bool, refreshed);
        QFETCH(Opening, opening);
        // Binds the twelve expected fields in declaration order.
        const auto& [date, time, message, option, dateBox, timeBox, word, launch, messageBox, pathBox, ticked,
                     chooserMode] = opening;

        // The row under test comes second, after an unrelated row, so the opening must take the
        // selected row and not the first one.
        f->start({{QStringLiteral("jeudis"), QStringLiteral("10:00"), QStringLiteral("autre")},
                  {date, time, message}});
        // The refresh pads the stored date with blanks, which changes how some rows open.
        if (refreshed)
            f->window->ReloadAlertList();
        prepareEditor();
        f->list().selectRow(1);
        // Opens with a left click on the open button rather than with the controller call.
        QTest::mouseClick(f->control<QPushButton>("cmdOpen"), Qt::LeftButton);

        QVERIFY(f->option(option)->isChecked());
        QCOMPARE(f->editor().dateText(), dateBox);
        QCOMPARE(f->editor().timeText(), timeBox);
        // Rows with a day word also show it in Label5's sentence, between "tous les " and " à".
        if (!word.isEmpty()) {
            QCOMPARE(f->words()->currentText(), word);
            QVERIFY(f->control<QLabel>("Label5")->text().contains(QStringLiteral("tous les ") + word + " à"));
        }
        QCOMPARE(f->editor().action(), launch ? ContentAction::Launch : ContentAction::Message);
        QCOMPARE(f->pathBox()->isVisible(), launch);
        QCOMPARE(f->editor().messageText(), messageBox);
        QCOMPARE(f->editor().pathText(), pathBox);
        QCOMPARE(tickedBox(), ticked);
        QCOMPARE(f->state.ChooserMode, chooserMode);
        // Every opening leaves the save button reading Modifier and raises no dialog.
        QCOMPARE(f->saveButton()->text(), QStringLiteral("Modifier"));
        QVERIFY(f->fake.dialogs.messages.isEmpty());
    }

    // An opened program or media alert saved again without browsing keeps its kind of launch.
    void anOpenedLaunchKeepsItsPrefix_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("modeBefore");
        QTest::newRow("media after a program was chosen") << "Jouer:/home/marie/noël.mp3"
                                                          << "Exe";
        QTest::newRow("program after a media file was chosen") << "Lancer:/usr/bin/xclock"
                                                               << "Music";
        QTest::newRow("program with nothing chosen yet") << "Lancer:/usr/bin/xclock"
                                                         << "";
    }

    void anOpenedLaunchKeepsItsPrefix() {
        QFETCH(QString, stored);
        QFETCH(QString, modeBefore);
        f->start({{QStringLiteral("Tous"), QStringLiteral("Start"), stored}});
        // The chooser mode is set to a different or empty value before opening, so the saved
        // prefix must come from the opened row.
        f->state.ChooserMode = modeBefore;
        f->list().selectRow(0);
        f->window->editorController()->openSelected();
        f->saveButton()->click();
        // Saving right after opening rewrites the single row with the same message, prefix
        // included.
        QCOMPARE(f->rows(), (QList<AlertRow>{{QStringLiteral("Tous"), QStringLiteral("Start"), stored}}));
    }

    void openingWithoutASelectedRowWarns() {
        f->start({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("un")}});
        prepareEditor();
        // Opens with no row selected.
        f->window->editorController()->openSelected();
        // Exactly one warning box is expected. The editor keeps every value that prepareEditor
        // set, and the save button keeps its first caption.
        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        const Dialogs::Message shown = f->fake.dialogs.messages.first();
        QCOMPARE(shown.text, QStringLiteral("Aucune ilvane est sélectionnée"));
        QCOMPARE(shown.title, QStringLiteral("Ilvane"));
        QCOMPARE(shown.icon, Dialogs::Icon::Warning);
        QVERIFY(f->option(3)->isChecked());
        QCOMPARE(f->editor().dateText(), QStringLiteral("01/02/03"));
        QCOMPARE(f->editor().messageText(), QStringLiteral("avant"));
        QCOMPARE(f->saveButton()->text(), QStringLiteral("&Enregister"));
    }

    void aShutDownAlertOnTheNtFamilyShowsTheNoticeOnce() {
        // The faked system reports the NT family, the case in which opening a shut-down alert
        // shows a FrmUseOpt notice.
        f->fake.system.family = QStringLiteral("NT");
        f->start({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:ShutDown:}")}});
        // Counts the notice windows that open during this test.
        ModalCloser<FrmUseOpt> notices;
        f->list().selectRow(0);
        f->window->editorController()->openSelected();
        // One notice is expected, and the shut-down box and the path still reflect the stored row.
        QCOMPARE(notices.count, 1);
        QVERIFY(f->box("chkSDown")->isChecked());
        QCOMPARE(f->editor().pathText(), QStringLiteral("{:ShutDown:}"));
    }

    void aDoubleClickOpensTheRow() {
        f->start({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("un")},
                  {QStringLiteral("25/12/04"), QStringLiteral("Start"), QStringLiteral("deux")}});
        QTreeView* list = f->list().listView();
        const QRect second = list->visualRect(f->window->alertList().index(1, 0));
        // A click and then a double click on the second row's centre. Option 2 is the date-only
        // kind, and the row's date and message come back.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QVERIFY(f->option(2)->isChecked());
        QCOMPARE(f->editor().dateText(), QStringLiteral("25/12/04"));
        QCOMPARE(f->editor().messageText(), QStringLiteral("deux"));
        QCOMPARE(f->saveButton()->text(), QStringLiteral("Modifier"));
    }

    void aClickCopiesTheRowIntoTheCurrentRecord() {
        f->start({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("un")}});
        f->window->ReloadAlertList(); // the date keeps its blanks in the list
        QTreeView* list = f->list().listView();
        // The centre of the only row's message column.
        const QRect first = list->visualRect(f->window->alertList().index(0, 2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        // The current record holds the date without the blanks the list shows.
        QCOMPARE(f->state.currentRecord, AlertRecord::fromTexts("Tous", "Start", "un"));
    }

    void theTooltipFollowsTheSelectedRowNotThePointer() {
        f->start({{QStringLiteral("25/12/04"), QStringLiteral("14:30"), QStringLiteral("Rendez-vous")},
                  {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonne journée")}});
        QTreeView* list = f->list().listView();
        const QPoint overSecond = list->visualRect(f->window->alertList().index(1, 0)).center();
        // A move over the second row while nothing is selected leaves the viewport's tooltip
        // empty.
        QMouseEvent unselected(QEvent::MouseMove, overSecond, list->viewport()->mapToGlobal(overSecond),
                               Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &unselected);
        QCOMPARE(list->viewport()->toolTip(), QString());

        // Once row 0 is selected, a move over row 1 still shows row 0's tooltip.
        f->list().selectRow(0);
        QMouseEvent move(QEvent::MouseMove, overSecond, list->viewport()->mapToGlobal(overSecond),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QCOMPARE(list->viewport()->toolTip(), QStringLiteral("25/12/04 | 14:30 | Rendez-vous"));
    }
};

QTEST_MAIN(TestEditorOpen)
#include "tst_editoropen.moc"
