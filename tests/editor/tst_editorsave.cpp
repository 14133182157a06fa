/*
 * Drives the alert editor through EditorFixture, presses its save button, and checks what follows:
 * the list rows, the profile file's bytes, the dialogs shown and the beeps. init gives each slot a
 * fresh fixture that is already started. Slots that need a preloaded profile or list reset the
 * fixture, rebuild it and call start themselves. The data-driven slots cross nine schedules with
 * seven contents, so each schedule kind is saved with each kind of content. Other slots cover the
 * order of the refusals, text stored as typed, a failed write, the alert limit, and modifying an
 * opened alert after reselection, refresh or sort.
 */
#include "editorfixture.h"

#include <cerrno>

// Saving the editor's alert: the row it adds, the bytes it writes, the checks that refuse it, and the
// replacement of an opened alert.
class TestEditorSave : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;

    // The schedule of one table line: the kind's option, what is typed, the word chosen.
    static void setSchedule(EditorFixture& f, int option, const QString& date, const QString& time,
                            const QString& word) {
        // An empty word leaves the weekday list as it is. A word that findText does not find gives
        // -1, which clears the selection.
        if (!word.isEmpty())
            f.words()->setCurrentIndex(f.words()->findText(word));
        f.option(option)->click();
        // An empty date or time types nothing, so that box keeps its prompt characters.
        if (!date.isEmpty())
            EditorFixture::type(f.dateBox(), date);
        if (!time.isEmpty())
            EditorFixture::type(f.timeBox(), time);
    }

    // Test data stores these values as int(action) and casts them back, so they only need to stay
    // stable within one run.
    enum class Action { Message, Program, Media, ShutDown, Restart, Sleep, Disconnect };

    // Message types a text. Program and Media choose a file with the chooser mode "Exe" or
    // "Music", which decides between the "Lancer:" and "Jouer:" prefixes expected in the data. The
    // four system actions press optProg and then tick their box.
    static void setAction(EditorFixture& f, Action action) {
        switch (action) {
        case Action::Message:
            f.typeMessage(QStringLiteral("Bonne journée"));
            break;
        case Action::Program:
            f.chooseFile(QStringLiteral("/usr/bin/xclock"), QStringLiteral("Exe"));
            break;
        case Action::Media:
            f.chooseFile(QStringLiteral("/home/marie/chanson.mp3"), QStringLiteral("Music"));
            break;
        case Action::ShutDown:
            f.control<QPushButton>("optProg")->click();
            f.box("chkSDown")->click();
            break;
        case Action::Restart:
            f.control<QPushButton>("optProg")->click();
            f.box("chkRedemarrer")->click();
            break;
        case Action::Sleep:
            f.control<QPushButton>("optProg")->click();
            f.box("ChkVeille")->click();
            break;
        case Action::Disconnect:
            f.control<QPushButton>("optProg")->click();
            f.box("chkDeconect")->click();
            break;
        }
    }

private slots:
    // A new fixture per slot keeps window, list and file state from leaking between tests. cleanup
    // destroys it after each slot.
    void init() {
        f = std::make_unique<EditorFixture>();
        f->start();
    }
    void cleanup() { f.reset(); }

    // Crosses 9 schedules with 7 contents, giving 63 rows. Each row carries what is typed and the
    // date, time and message the saved row must show.
    void everyKindWithEveryAction_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("typedDate");
        QTest::addColumn<QString>("typedTime");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("rowDate");
        QTest::addColumn<QString>("rowTime");
        QTest::addColumn<QString>("rowMessage");

        struct Schedule {
            const char* name;
            int option;
            QString date, time, word, rowDate, rowTime;
        };
        // Expected texts differ from typed ones in several ways. Option 1 stores "Tous"/"Start".
        // Option 4 takes the fake clock's date. Option 5 with "jours" at "0000" collapses to
        // "Tous"/"Start", while "mercredis" at "0000" keeps "00:00". With no word chosen, the date
        // is empty.
        const QList<Schedule> schedules{
            {"every start", 1, {}, {}, {}, "Tous", "Start"},
            {"on a date", 2, "251204", {}, {}, "25/12/04", "Start"},
            {"on a date and time", 3, "251204", "1430", {}, "25/12/04", "14:30"},
            {"today at a time", 4, {}, "1745", {}, "15/06/04", "17:45"}, // the fake clock's day
            {"every monday", 5, {}, "0815", "lundis", "lundis", "08:15"},
            {"every wednesday at start", 5, {}, "0000", "mercredis", "mercredis", "00:00"},
            {"every day at a time", 5, {}, "0700", "jours", "jours", "07:00"},
            {"every day at midnight", 5, {}, "0000", "jours", "Tous", "Start"},
            {"no word chosen", 5, {}, "1200", {}, "", "12:00"},
        };
        struct Content {
            const char* name;
            Action action;
            QString message;
        };
        const QList<Content> contents{
            {"message", Action::Message, QStringLiteral("Bonne journée")},
            {"program", Action::Program, QStringLiteral("Lancer:/usr/bin/xclock")},
            {"media", Action::Media, QStringLiteral("Jouer:/home/marie/chanson.mp3")},
            {"shut down", Action::ShutDown, QStringLiteral("Lancer:{:ShutDown:}")},
            {"restart", Action::Restart, QStringLiteral("Lancer:{:Restart:}")},
            {"sleep", Action::Sleep, QStringLiteral("Lancer:{:Sleep:}")},
            {"log off", Action::Disconnect, QStringLiteral("Lancer:{:Disconnect:}")},
        };
        // Row names join the two names, for example "on a date and time, restart".
        for (const Schedule& s : schedules)
            for (const Content& c : contents)
                QTest::addRow("%s, %s", s.name, c.name)
                    << s.option << s.date << s.time << s.word << int(c.action) << s.rowDate << s.rowTime
                    << c.message;
    }

    // A successful save must show no dialog, add exactly one row, write a header counting 1
    // followed by that one record, and beep once.
    void everyKindWithEveryAction() {
        QFETCH(int, option);
        QFETCH(QString, typedDate);
        QFETCH(QString, typedTime);
        QFETCH(QString, word);
        QFETCH(int, action);
        QFETCH(QString, rowDate);
        QFETCH(QString, rowTime);
        QFETCH(QString, rowMessage);

        setSchedule(*f, option, typedDate, typedTime, word);
        setAction(*f, Action(action));
        f->saveButton()->click();

        // value(0) returns a default Message on an empty list, so building the failure text never
        // reads out of range.
        QVERIFY2(f->fake.dialogs.messages.isEmpty(), qPrintable(f->fake.dialogs.messages.value(0).text));
        QCOMPARE(f->rows(), (QList<AlertRow>{{rowDate, rowTime, rowMessage}}));
        QCOMPARE(f->profileBytes(), headerBytes(1) + recordBytes(rowDate, rowTime, rowMessage));
        QCOMPARE(f->fake.desktop.beeps, 1);
    }

    // Checks that a save clears only the date, time and message and returns focus to the message
    // box. The option, weekday word, action, path and chooser mode stay for the next alert.
    void aSaveEmptiesTheInputsAndKeepsTheRest() {
        f->words()->setCurrentIndex(f->words()->findText(QStringLiteral("vendredis")));
        EditorFixture::type(f->timeBox(), QStringLiteral("0930"));
        f->chooseFile(QStringLiteral("/usr/bin/xclock"), QStringLiteral("Exe"));
        // optMessage is pressed after a file was chosen, so the action is Message while the path
        // text stays set. Both are checked after the save.
        f->control<QPushButton>("optMessage")->click();
        f->typeMessage(QStringLiteral("Réunion"));
        f->saveButton()->click();

        QCOMPARE(f->rows().size(), 1);
        QCOMPARE(f->editor().dateText(), QStringLiteral("__/__/__"));
        QCOMPARE(f->editor().timeText(), QStringLiteral("__:__"));
        QCOMPARE(f->editor().messageText(), QString());
        QVERIFY(f->messageBox()->hasFocus());
        // Option 5 is expected checked, although the test only chose a weekday word and clicked no
        // option.
        QVERIFY(f->option(5)->isChecked());
        QCOMPARE(f->editor().weekdayWord(), QStringLiteral("vendredis"));
        QCOMPARE(f->editor().action(), ContentAction::Message);
        QCOMPARE(f->editor().pathText(), QStringLiteral("/usr/bin/xclock"));
        QCOMPARE(f->state.ChooserMode, QStringLiteral("Exe"));
        QCOMPARE(f->saveButton()->text(), QStringLiteral("&Enregister"));
    }

    // An empty refusal means the save must pass. The rows show the order of checks: date before
    // time, time before message. Only empty inputs are refused: a partly typed date, the time
    // "2599" and a message of blanks all pass.
    void theChecksInTheirOrder_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("typedDate");
        QTest::addColumn<QString>("typedTime");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusal");

        const QString date = QStringLiteral("Veillez saisir votre date.");
        const QString time = QStringLiteral("Veillez saisir votre heure.");
        const QString message = QStringLiteral("Veillez saisir votre message.");
        QTest::newRow("date kind without a date") << 2 << ""
                                                  << ""
                                                  << "x" << date;
        QTest::newRow("date and time kind without either: the date first") << 3 << ""
                                                                           << ""
                                                                           << "" << date;
        QTest::newRow("date and time kind without a time") << 3 << "010105"
                                                           << ""
                                                           << "" << time;
        QTest::newRow("today without a time") << 4 << ""
                                              << ""
                                              << "" << time;
        QTest::newRow("every weekday without a time") << 5 << ""
                                                      << ""
                                                      << "x" << time;
        // Option 1 needs neither a date nor a time, so only the missing message is refused.
        QTest::newRow("no message") << 1 << ""
                                    << ""
                                    << "" << message;
        QTest::newRow("the message last") << 3 << "010105"
                                          << "1200"
                                          << "" << message;
        QTest::newRow("a partly typed date passes") << 2 << "1"
                                                    << ""
                                                    << "x"
                                                    << "";
        QTest::newRow("an impossible time passes") << 4 << ""
                                                   << "2599"
                                                   << "x"
                                                   << "";
        QTest::newRow("a message of blanks passes") << 1 << ""
                                                    << ""
                                                    << "   "
                                                    << "";
    }

    // The bytes are captured before any input. A refused save must leave the file byte for byte
    // unchanged, add no row, not beep, and keep the typed message for another try.
    void theChecksInTheirOrder() {
        QFETCH(int, option);
        QFETCH(QString, typedDate);
        QFETCH(QString, typedTime);
        QFETCH(QString, message);
        QFETCH(QString, refusal);

        const QByteArray before = f->profileBytes();
        f->option(option)->click();
        if (!typedDate.isEmpty())
            EditorFixture::type(f->dateBox(), typedDate);
        if (!typedTime.isEmpty())
            EditorFixture::type(f->timeBox(), typedTime);
        f->typeMessage(message);
        f->saveButton()->click();

        // Passing rows only confirm that no dialog was shown and one row was added. Their stored
        // texts are covered by other slots.
        if (refusal.isEmpty()) {
            QVERIFY(f->fake.dialogs.messages.isEmpty());
            QCOMPARE(f->rows().size(), 1);
            return;
        }
        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        const Dialogs::Message shown = f->fake.dialogs.messages.first();
        QCOMPARE(shown.text, refusal);
        QCOMPARE(shown.title, QStringLiteral("Ilvane"));
        QCOMPARE(shown.icon, Dialogs::Icon::Information);
        QVERIFY(f->rows().isEmpty());
        QCOMPARE(f->profileBytes(), before);
        QCOMPARE(f->fake.desktop.beeps, 0);
        QCOMPARE(f->editor().messageText(), message);
    }

    // Typing "1" and "9" into the masked boxes stores "1_/__/__" and "9_:__". The underscores the
    // mask shows are kept in the row.
    void partlyTypedTextsAreStoredWithTheirPromptCharacters() {
        f->option(3)->click();
        EditorFixture::type(f->dateBox(), QStringLiteral("1"));
        EditorFixture::type(f->timeBox(), QStringLiteral("9"));
        f->typeMessage(QStringLiteral("x"));
        f->saveButton()->click();
        QCOMPARE(f->rows(), (QList<AlertRow>{{"1_/__/__", "9_:__", "x"}}));
    }

    // Leading and trailing blanks survive, and the Return key becomes "\r\n" in both the list row
    // and the file record.
    void theMessageIsStoredExactlyAsTyped() {
        f->typeMessage(QStringLiteral("  Première ligne"));
        QTest::keyClick(f->messageBox(), Qt::Key_Return);
        EditorFixture::typeText(f->messageBox(), QStringLiteral("deuxième ligne  "));
        f->saveButton()->click();
        const QString stored = QStringLiteral("  Première ligne\r\ndeuxième ligne  ");
        QCOMPARE(f->rows().first().message, stored);
        QCOMPARE(f->profileBytes(), headerBytes(1) + recordBytes("Tous", "Start", stored));
    }

    // With optProg pressed and no path chosen, the fixture's default mode gives "Jouer:". After
    // ChooserMode is set to "Exe", a second save appends "Lancer:", read through last().
    void aLaunchWithoutAPathOrModeIsAMediaLaunch() {
        f->control<QPushButton>("optProg")->click();
        f->saveButton()->click();
        QCOMPARE(f->rows().first().message, QStringLiteral("Jouer:"));
        f->state.ChooserMode = QStringLiteral("Exe");
        f->saveButton()->click();
        QCOMPARE(f->rows().last().message, QStringLiteral("Lancer:"));
    }

    // The path is "/" plus 310 characters, 311 in all, so the message "Lancer:" plus path has 318
    // characters. The list keeps all of them, and the file record holds only the first 300.
    void aLongPathIsWholeInTheListAndCutInTheFile() {
        const QString path = QStringLiteral("/") + QString(310, QLatin1Char('p'));
        f->chooseFile(path, QStringLiteral("Exe"));
        f->saveButton()->click();
        QCOMPARE(f->rows().first().message, QStringLiteral("Lancer:") + path);
        const QByteArray bytes = f->profileBytes();
        QCOMPARE(bytes.size(), 628);
        // Reads the 300-byte message field of the single record at offset 314 + 14. It must equal
        // the Latin-1 form of the first 300 characters.
        QCOMPARE(bytes.mid(314 + 14, 300), (QStringLiteral("Lancer:") + path).left(300).toLatin1());
    }

    // The fixture is rebuilt without starting, so the prepared file is in place before the window
    // loads it. Its header counts 1 but two records follow. After the save the header counts 2,
    // and the new record takes the place of the leftover one instead of becoming a third.
    void aSaveWritesOverTheRecordsLeftBeyondTheCount() {
        f.reset();
        f = std::make_unique<EditorFixture>();
        // A file whose deletion left a third record after its count of one.
        QByteArray left = headerBytes(1) + recordBytes("Tous", "Start", "gardée") +
                          recordBytes("jours", "12:00", "ancienne");
        // The setup write goes through the fake file system. QVERIFY stops the slot if it fails.
        QVERIFY(f->fake.files.writeAtomically(f->profilePath(), left));
        f->start();
        f->typeMessage(QStringLiteral("nouvelle"));
        f->saveButton()->click();
        QCOMPARE(f->profileBytes(), headerBytes(2) + recordBytes("Tous", "Start", "gardée") +
                                        recordBytes("Tous", "Start", "nouvelle"));
    }

    // The fake file system fails the replace step with ENOSPC. The save then shows a critical
    // "Erreur" dialog with the system text for that error, while the file keeps its earlier bytes.
    void aFailedWriteIsReportedAndTheInputsStay() {
        f->fake.files.failAt = LinuxFileSystem::WriteStep::Replace;
        f->fake.files.errorNumber = ENOSPC;
        f->typeMessage(QStringLiteral("  tout EN majuscules"));
        f->saveButton()->click();

        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        const Dialogs::Message shown = f->fake.dialogs.messages.first();
        QCOMPARE(shown.text, QStringLiteral("Une erreur est survenue :\r\n") + systemErrorText(ENOSPC));
        QCOMPARE(shown.title, QStringLiteral("Erreur"));
        QCOMPARE(shown.icon, Dialogs::Icon::Critical);
        QCOMPARE(f->rows().size(), 1); // the list keeps the row
        QCOMPARE(f->profileBytes(), QByteArray("0\r\n"));
        // Nothing rewrites the typed text: it is there to try again exactly as typed.
        QCOMPARE(f->editor().messageText(), QStringLiteral("  tout EN majuscules"));
    }

    // MaxAlerts rows are put straight into the list. A new alert must then be refused with a text
    // containing "32767", and rows, file and typed message must stay as they were.
    void aProfileAtItsLargestRefusesAnotherAlert() {
        QList<AlertRow> full(ProfileFile::MaxAlerts, AlertRow{"Tous", "Start", "x"});
        f->window->alertList().setRows(full);
        const QByteArray before = f->profileBytes();
        f->typeMessage(QStringLiteral("une de trop"));
        f->saveButton()->click();

        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        QVERIFY(f->fake.dialogs.messages.first().text.contains(QStringLiteral("32767")));
        QCOMPARE(f->rows().size(), ProfileFile::MaxAlerts);
        QCOMPARE(f->profileBytes(), before);
        QCOMPARE(f->editor().messageText(), QStringLiteral("une de trop"));

        // Replacing one of them keeps the count, so it is allowed.
        f->list().selectRow(0);
        // Opening row 0 puts the editor in modify mode. Saving replaces that row instead of adding
        // one, so the count stays at the limit and no second dialog appears.
        f->window->editorController()->openSelected();
        f->saveButton()->click();
        QCOMPARE(f->fake.dialogs.messages.size(), 1);
        QCOMPARE(f->rows().size(), ProfileFile::MaxAlerts);
    }

    // --- Modifying ---

    void aModificationReplacesTheOpenedAlertWhicheverRowIsSelected() {
        // Row 1 is opened, then row 2 is selected before saving. The save must still replace the
        // opened alert, and the button goes back from "Modifier" to "Enregistrer".
        f.reset();
        f = std::make_unique<EditorFixture>();
        f->start({{"Tous", "Start", "un"}, {"25/12/04", "14:30", "deux"}, {"lundis", "08:00", "trois"}});
        f->list().selectRow(1);
        f->window->editorController()->openSelected();
        QCOMPARE(f->saveButton()->text(), QStringLiteral("Modifier"));
        f->list().selectRow(2); // the user clicks elsewhere before saving
        f->messageBox()->clear();
        f->typeMessage(QStringLiteral("deux, changé"));
        f->saveButton()->click();

        // The replaced alert leaves its place and is appended at the end. The file records follow
        // the same order.
        const QList<AlertRow> expected{
            {"Tous", "Start", "un"}, {"lundis", "08:00", "trois"}, {"25/12/04", "14:30", "deux, changé"}};
        QCOMPARE(f->rows(), expected);
        QCOMPARE(f->profileBytes(), headerBytes(3) + recordBytes("Tous", "Start", "un") +
                                        recordBytes("lundis", "08:00", "trois") +
                                        recordBytes("25/12/04", "14:30", "deux, changé"));
        QCOMPARE(f->saveButton()->text(), QStringLiteral("Enregistrer"));
        QVERIFY(f->fake.dialogs.messages.isEmpty());
    }

    // Runs the modification once with the delete confirmation on and once with it off.
    void aModificationNeverAsksAndKeepsTheConfirmationSetting_data() {
        QTest::addColumn<bool>("skipBefore");
        QTest::newRow("confirmation on") << false;
        QTest::newRow("confirmation off") << true;
    }

    // ModalCloser counts every modal QDialog. A count of 0 shows that replacing an alert asks
    // nothing, whatever SkipDeleteConfirm holds, and leaves that setting unchanged. An unedited
    // save leaves the single row identical.
    void aModificationNeverAsksAndKeepsTheConfirmationSetting() {
        QFETCH(bool, skipBefore);
        f.reset();
        f = std::make_unique<EditorFixture>();
        f->start({{"Tous", "Start", "un"}});
        f->state.SkipDeleteConfirm = skipBefore;
        ModalCloser<QDialog> anyWindow;
        f->list().selectRow(0);
        f->window->editorController()->openSelected();
        f->saveButton()->click();
        QCOMPARE(anyWindow.count, 0);
        QCOMPARE(f->rows(), (QList<AlertRow>{{"Tous", "Start", "un"}}));
        QCOMPARE(f->state.SkipDeleteConfirm, skipBefore);
    }

    // "Actualiser" fills the list afresh: the opened alert is found again by its texts, and only it is
    // replaced, whatever row is selected; nothing is doubled.
    void aModificationAfterARefreshReplacesTheOpenedAlert() {
        // The two rows differ only in their message, so the opened alert must be found by all its
        // texts. In the expected result the untouched row comes back from the reload with its date
        // padded as "Tous     ", while the replaced row is stored as "Tous".
        f.reset();
        f = std::make_unique<EditorFixture>();
        f->start({{"Tous", "Start", "un"}, {"Tous", "Start", "deux"}});
        f->list().selectRow(0);
        f->window->editorController()->openSelected();
        f->window->ReloadAlertList();
        f->list().selectRow(1);
        f->messageBox()->clear();
        f->typeMessage(QStringLiteral("un, changé"));
        f->saveButton()->click();
        QCOMPARE(f->rows(),
                 (QList<AlertRow>{{"Tous     ", "Start", "deux"}, {"Tous", "Start", "un, changé"}}));
        QCOMPARE(f->saveButton()->text(), QStringLiteral("Enregistrer"));
    }

    // Row 0 ("b") is opened, then clicking the date title sorts the list so that "a" is first and
    // selected. Saving must still replace "b", which ends last.
    void aModificationFollowsItsRowThroughASort() {
        f.reset();
        f = std::make_unique<EditorFixture>();
        f->start({{"01/01/05", "Start", "b"}, {"01/01/03", "Start", "a"}, {"01/01/04", "Start", "c"}});
        f->list().selectRow(0);
        f->window->editorController()->openSelected();
        QTest::mouseClick(child<QLabel>(f->window.get(), "lblTitreDate"), Qt::LeftButton);
        QCOMPARE(f->rows().first().message, QStringLiteral("a"));
        f->list().selectRow(0);
        f->saveButton()->click();
        QCOMPARE(f->rows(),
                 (QList<AlertRow>{
                     {"01/01/03", "Start", "a"}, {"01/01/04", "Start", "c"}, {"01/01/05", "Start", "b"}}));
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because Q_OBJECT is declared in this
// .cpp.
QTEST_MAIN(TestEditorSave)
#include "tst_editorsave.moc"
