/*
 * Runs the alert editor through Qt Test, driving named child widgets the way a user would and
 * checking what they show. Each test function gets a new EditorFixture from init and loses it in
 * cleanup. Tests that use the fixture call start before touching any control, then click, type,
 * set indexes or send events, and compare visibility, texts, frame titles and the shared AppState.
 * The _data methods feed rows to the test of the same name through QFETCH. Notices of type
 * FrmUseOpt are caught by a ModalCloser, whose onShown callback copies what the notice shows and
 * whose count tells how many opened.
 */
#include "editorfixture.h"

#include "editor/frmuseopt.h"

#include <QDropEvent>
#include <QMimeData>

// The editor's controls and the rules that keep them consistent while the user works.
class TestAlertEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorFixture> f;

    // Looks up a named group box through the fixture. Frame4 and Frame6 hold the date and time
    // boxes, and FrmMessage's title carries the step number.
    QGroupBox* frame(const char* name) { return f->control<QGroupBox>(name); }
    // Label5 holds the hint sentence, which changes with the chosen kind of schedule.
    QString hint() { return f->control<QLabel>("Label5")->text(); }

private slots:
    // A new fixture per test function keeps checked options, typed text and AppState from carrying
    // into the next test.
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    // After start, kind 1 is chosen and the date and time frames are hidden. The masked boxes show
    // only their separators, and the word list offers 8 fixed, non-editable entries. The save
    // button text carries a & mnemonic and is bold.
    void theEditorAfterTheStart() {
        f->start();
        QVERIFY(f->option(1)->isChecked());
        QVERIFY(!frame("Frame4")->isVisible());
        QVERIFY(!frame("Frame6")->isVisible());
        QCOMPARE(f->editor().dateText(), QStringLiteral("__/__/__"));
        QCOMPARE(f->editor().timeText(), QStringLiteral("__:__"));
        QCOMPARE(frame("FrmMessage")->title(), QStringLiteral("2]"));
        QCOMPARE(hint(),
                 QStringLiteral("Créer un message qui s'affichera tous les jours, au démarrage de la session."));
        QVERIFY(f->control<QPushButton>("optMessage")->isChecked());
        QVERIFY(f->messageBox()->isVisible());
        for (const char* name : {"txtExecuteProg", "lblChemin", "cmdParcour", "chkSDown", "chkRedemarrer",
                                 "ChkVeille", "chkDeconect"})
            QVERIFY2(!f->control<QWidget>(name)->isVisible(), name);
        QCOMPARE(f->editor().pathText(), QString());
        QCOMPARE(f->words()->currentText(), QString());
        QCOMPARE(f->words()->count(), 8);
        QVERIFY(!f->words()->isEditable());
        QCOMPARE(f->saveButton()->text(), QStringLiteral("&Enregister"));
        QVERIFY(f->saveButton()->font().bold());
        QVERIFY(f->control<QLabel>("Image1")->isVisible());
        QVERIFY(!f->control<QLabel>("Image2")->isVisible());
        QVERIFY(!f->control<QWidget>("NTZone")->isVisible());
    }

    // Builds the editor directly, without the fixture and without start, so no kind has been
    // selected yet and the label still reads its own object name.
    void theHintReadsLabel5UntilAKindIsChosen() {
        FakePlatform fake;
        AppState state;
        AppContext context{fake.platform, state};
        AlertEditor editor(context);
        QCOMPARE(child<QLabel>(&editor, "Label5")->text(), QStringLiteral("Label5"));
    }

    // From "A une date et une heure précises" with both boxes filled, each kind keeps or empties them.
    void selectingAKind_data() {
        // Option is the kind index from 1 to 5. The two booleans say whether Frame4 and Frame6
        // show, date and time are the expected box contents, step is FrmMessage's title, and hint
        // is Label5's text.
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("dateShown");
        QTest::addColumn<bool>("timeShown");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("hint");

        // clang-format off
        //                                         option date shown, time shown  date box     time box  step
        QTest::newRow("every start")              << 1 << false << false << "__/__/__" << "__:__" << "2]"
            << "Créer un message qui s'affichera tous les jours, au démarrage de la session.";
        // A date-only kind keeps the typed date but empties the time, so "14:30" goes back to
        // "__:__".
        QTest::newRow("on a date")                << 2 << true  << false << "25/12/04" << "__:__" << "3]"
            << "Créer un message qui s'affichera au démarrage de la session, à la date que vous voulez.";
        QTest::newRow("on a date and time")       << 3 << true  << true  << "25/12/04" << "14:30" << "3]"
            << "Créer un message qui s'affichera le jour et à l'heure prévus.";
        QTest::newRow("today")                    << 4 << false << true  << "__/__/__" << "14:30" << "3]"
            << "Créer un message qui s'affichera dans la journée à l'heure voulue.";
        // No word chosen: two blanks stand where the word would be.
        QTest::newRow("every ... without a word") << 5 << false << true  << "__/__/__" << "14:30" << "3]"
            << "Créer un message qui s'affichera tous les  à une heure précise ou au démarrage de la session si vous paramétrez l' heure à 00:00.";
        // clang-format on
    }

    // Each row starts from the same filled state, so it shows which kind keeps or empties which
    // box.
    void selectingAKind() {
        QFETCH(int, option);
        QFETCH(bool, dateShown);
        QFETCH(bool, timeShown);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, step);
        QFETCH(QString, hint);

        f->start();
        f->option(3)->click();
        // Only digits are typed, and the mask adds the separators, so "251204" reads back as
        // "25/12/04".
        EditorFixture::type(f->dateBox(), QStringLiteral("251204"));
        EditorFixture::type(f->timeBox(), QStringLiteral("1430"));
        QTest::mouseClick(f->option(option), Qt::LeftButton);

        QVERIFY(f->option(option)->isChecked());
        QCOMPARE(frame("Frame4")->isVisible(), dateShown);
        QCOMPARE(frame("Frame6")->isVisible(), timeShown);
        QCOMPARE(f->editor().dateText(), date);
        QCOMPARE(f->editor().timeText(), time);
        QCOMPARE(frame("FrmMessage")->title(), step);
        QCOMPARE(this->hint(), hint);
        // The chosen option is drawn in the window's highlight colour and the other four in black.
        // The loop checks all five options on every row.
        const QColor highlight = f->window->palette().color(QPalette::Highlight);
        for (int other = 1; other <= 5; ++other)
            QCOMPARE(f->option(other)->palette().color(QPalette::WindowText),
                     other == option ? highlight : QColor(Qt::black));
    }

    // Picking a word forces kind 5, which hides the date frame and empties the date, even though a
    // date had just been typed under kind 2.
    void choosingAWordSelectsEveryWeekday() {
        f->start();
        f->option(2)->click();
        EditorFixture::type(f->dateBox(), QStringLiteral("251204"));
        // The user opens the list and picks "jeudis".
        f->words()->setCurrentIndex(f->words()->findText(QStringLiteral("jeudis")));
        QVERIFY(f->option(5)->isChecked());
        QVERIFY(!frame("Frame4")->isVisible());
        QCOMPARE(f->editor().dateText(), QStringLiteral("__/__/__"));
        QVERIFY(hint().startsWith(
            QStringLiteral("Créer un message qui s'affichera tous les jeudis à une heure")));

        // The same word chosen again, after another kind, selects "Tous les" again.
        f->option(1)->click();
        // Setting the same index again would report no change, so the test emits activated
        // directly, as a repeated pick from the list does. Kind 5 must then be reselected.
        emit f->words()->activated(f->words()->currentIndex());
        QVERIFY(f->option(5)->isChecked());
        QVERIFY(hint().contains(QStringLiteral("tous les jeudis à")));
    }

    // Switching to the program action hides the message box and shows the seven program controls.
    // Switching back hides them again but keeps the message, the path token and the ticked box.
    void theActionChoiceHidesWithoutEmptying() {
        f->start();
        f->typeMessage(QStringLiteral("mon message"));
        f->control<QPushButton>("optProg")->click();
        QVERIFY(!f->messageBox()->isVisible());
        for (const char* name : {"txtExecuteProg", "lblChemin", "cmdParcour", "chkSDown", "chkRedemarrer",
                                 "ChkVeille", "chkDeconect"})
            QVERIFY2(f->control<QWidget>(name)->isVisible(), name);
        f->box("ChkVeille")->click();
        f->control<QPushButton>("optMessage")->click();
        QVERIFY(f->messageBox()->isVisible());
        QVERIFY(!f->pathBox()->isVisible());
        QCOMPARE(f->editor().messageText(), QStringLiteral("mon message"));
        QCOMPARE(f->editor().pathText(), QStringLiteral("{:Sleep:}"));
        QVERIFY(f->box("ChkVeille")->isChecked());
    }

    // Each system-action box writes its own token into the path box.
    void theSystemActionBoxes_data() {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("token");
        QTest::newRow("shut down") << "chkSDown"
                                   << "{:ShutDown:}";
        QTest::newRow("restart") << "chkRedemarrer"
                                 << "{:Restart:}";
        QTest::newRow("sleep") << "ChkVeille"
                               << "{:Sleep:}";
        QTest::newRow("log off") << "chkDeconect"
                                 << "{:Disconnect:}";
    }

    void theSystemActionBoxes() {
        QFETCH(QString, boxName);
        QFETCH(QString, token);
        f->start();
        // A real file path and Music mode are put in place first, so the test shows that the token
        // overwrites the path and the mode becomes "Exe".
        f->chooseFile(QStringLiteral("/usr/bin/xclock"), QStringLiteral("Music"));
        // Another box is ticked first: the new one replaces it.
        const char* other = boxName == QStringLiteral("chkRedemarrer") ? "chkDeconect" : "chkRedemarrer";
        f->box(other)->click();
        QCheckBox* box = f->box(boxName.toLatin1());
        box->click();

        QCOMPARE(f->editor().pathText(), token);
        QCOMPARE(f->state.ChooserMode, QStringLiteral("Exe"));
        // The boxes are exclusive: after the click, only the box under test is ticked.
        for (const char* name : {"chkSDown", "chkRedemarrer", "ChkVeille", "chkDeconect"})
            QCOMPARE(f->box(name)->isChecked(), boxName == QLatin1String(name));

        // Unticking the ticked box empties the path box.
        box->click();
        // Unticking leaves the path box empty and no box ticked, rather than restoring the file
        // path chosen earlier.
        QCOMPARE(f->editor().pathText(), QString());
        for (const char* name : {"chkSDown", "chkRedemarrer", "ChkVeille", "chkDeconect"})
            QVERIFY(!f->box(name)->isChecked());
    }

    // Writing a token into the path box ticks the matching box, unticks any other and sets
    // ChooserMode to "Exe". A plain file path leaves both the boxes and the mode as they were.
    void aTokenInThePathBoxTicksItsBox() {
        f->start();
        f->state.ChooserMode = QStringLiteral("Music");
        f->box("chkDeconect")->setChecked(true);
        f->editor().setPathText(QStringLiteral("{:Restart:}"));
        QVERIFY(f->box("chkRedemarrer")->isChecked());
        QVERIFY(!f->box("chkDeconect")->isChecked());
        QCOMPARE(f->state.ChooserMode, QStringLiteral("Exe"));

        // A file path changes nothing.
        f->state.ChooserMode = QStringLiteral("Music");
        f->editor().setPathText(QStringLiteral("/home/marie/chanson.mp3"));
        QVERIFY(f->box("chkRedemarrer")->isChecked());
        QCOMPARE(f->state.ChooserMode, QStringLiteral("Music"));
    }

    void thePathBoxCannotBeTypedInto() {
        f->start();
        f->control<QPushButton>("optProg")->click();
        // The box is read-only, so the key clicks below leave its text unchanged.
        QVERIFY(f->pathBox()->isReadOnly());
        f->pathBox()->setFocus();
        QTest::keyClicks(f->pathBox(), QStringLiteral("abc"));
        QCOMPARE(f->editor().pathText(), QString());
    }

    // New returns to kind 1 and empties the date, time and message. The save text loses its
    // mnemonic, while the Launch action, its path token and its ticked box all stay as they were.
    void newKeepsTheActionAndEmptiesTheInputs() {
        f->start();
        f->option(3)->click();
        EditorFixture::type(f->dateBox(), QStringLiteral("251204"));
        EditorFixture::type(f->timeBox(), QStringLiteral("1430"));
        f->typeMessage(QStringLiteral("texte"));
        f->control<QPushButton>("optProg")->click();
        f->box("chkDeconect")->click();
        f->editor().startModifying();

        f->control<QPushButton>("cmdNew")->click();
        QVERIFY(f->option(1)->isChecked());
        QCOMPARE(f->saveButton()->text(), QStringLiteral("Enregister"));
        QCOMPARE(f->editor().dateText(), QStringLiteral("__/__/__"));
        QCOMPARE(f->editor().timeText(), QStringLiteral("__:__"));
        QCOMPARE(f->editor().messageText(), QString());
        QCOMPARE(f->editor().action(), ContentAction::Launch);
        QCOMPARE(f->editor().pathText(), QStringLiteral("{:Disconnect:}"));
        QVERIFY(f->box("chkDeconect")->isChecked());
    }

    void theMessageHoldsAtMost300Characters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // 310 characters typed on one line are cut to the first 300.
        QTest::newRow("one line") << QString(310, QLatin1Char('a')) << QString(300, QLatin1Char('a'));
        // A line break counts as the two characters it is in the file.
        QTest::newRow("line breaks count twice")
            << QString(10, QLatin1Char('b')) + QLatin1Char('\n') + QString(295, QLatin1Char('c'))
            << QString(10, QLatin1Char('b')) + QStringLiteral("\r\n") + QString(288, QLatin1Char('c'));
    }

    void theMessageHoldsAtMost300Characters() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        f->start();
        f->messageBox()->insertPlainText(typed);
        QCOMPARE(f->editor().messageText(), kept);
    }

    void textDroppedFromAnotherProgram() {
        f->start();
        f->typeMessage(QStringLiteral("Rappel : "));
        QMimeData data;
        data.setText(QStringLiteral("acheter du pain"));
        QWidget* viewport = f->messageBox()->viewport();
        // Dropping near the bottom-right corner puts the cursor after the existing text, so the
        // dropped text is appended.
        const QPointF at(viewport->width() - 5, viewport->height() - 5);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Enter, move and drop are sent in that order because the view accepts a drop only after
        // it has accepted the drag entering and moving over it.
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QCOMPARE(f->editor().messageText(), QStringLiteral("Rappel : acheter du pain"));
    }

    // --- Notices ---

    void onTheNtFamilyOnlyLogOffStaysUsable() {
        // The platform family is set before start, because the editor reads it at start.
        f->fake.system.family = QStringLiteral("NT");
        f->start();
        f->control<QPushButton>("optProg")->click();
        for (const char* name : {"chkSDown", "chkRedemarrer", "ChkVeille"})
            QVERIFY2(!f->box(name)->isEnabled(), name);
        QVERIFY(f->box("chkDeconect")->isEnabled());
        QVERIFY(f->control<QWidget>("NTZone")->isVisible());

        // A click on "Redemarrer" lands on the zone: the notice, and nothing changes.
        ModalCloser<FrmUseOpt> notices;
        QString shownText;
        notices.onShown = [&](FrmUseOpt* notice) {
            shownText = notice->label()->text();
        };
        QCheckBox* restart = f->box("chkRedemarrer");
        // The box's centre is mapped into window coordinates. childAt then shows that the NTZone
        // widget lies over the box, so a click there reaches the zone, not the box.
        const QPoint centre = restart->mapTo(f->window.get(), restart->rect().center());
        QWidget* target = f->window->childAt(centre);
        QCOMPARE(target, f->control<QWidget>("NTZone"));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(f->window.get(), centre));
        // Polls until the notice has opened and been closed, since the notice opens from the event
        // loop after the click.
        QTRY_COMPARE(notices.count, 1);
        QCOMPARE(shownText, QStringLiteral("Cette option n'est utilisable que sous Windows 9x et Me"));
        QVERIFY(!restart->isChecked());
        QCOMPARE(f->editor().pathText(), QString());

        f->box("chkDeconect")->click();
        QCOMPARE(f->editor().pathText(), QStringLiteral("{:Disconnect:}"));
        // Log off ticks normally and opens no second notice.
        QCOMPARE(notices.count, 1);
    }

    // The inactive look swaps Image1 for Image2. A click on Image2 opens a notice whose label is
    // 10 points, sits at y 30, and whose timer is set to 2000 ms.
    void theInactiveLookAndItsNotice() {
        f->start();
        f->editor().setInactiveLook(true);
        QVERIFY(f->editor().inactiveLook());
        QVERIFY(!f->control<QLabel>("Image1")->isVisible());
        auto* image2 = f->control<QLabel>("Image2");
        QVERIFY(image2->isVisible());

        ModalCloser<FrmUseOpt> notices;
        QString text;
        qreal fontSize = 0;
        int top = 0, interval = 0;
        notices.onShown = [&](FrmUseOpt* notice) {
            text = notice->label()->text();
            fontSize = notice->label()->font().pointSizeF();
            top = notice->label()->y();
            interval = notice->timerInterval();
        };
        QTest::mouseClick(image2, Qt::LeftButton);
        QTRY_COMPARE(notices.count, 1);
        QCOMPARE(text,
                 QStringLiteral("Ilvane est inactif\nPour le réactiver, cliquez droit sur l'icone d'Ilvane à "
                                "côté de l'heure,\nCochez en suite \"Activer Ilvane\""));
        QCOMPARE(fontSize, 10.0);
        QCOMPARE(top, 30);
        QCOMPARE(interval, 2000);

        f->editor().setInactiveLook(false);
        QVERIFY(f->control<QLabel>("Image1")->isVisible());
        QVERIFY(!image2->isVisible());
    }

    // What the scheduler asks of the editor is what a click does.
    void clicksFromCode() {
        // selectKind and selectAction give the same results as clicking the options. Selecting
        // kind 2 after kind 3 keeps the typed date, while kind 1 empties it.
        f->start();
        f->option(3)->click();
        EditorFixture::type(f->dateBox(), QStringLiteral("251204"));
        f->editor().selectKind(ScheduleKind::OnDate);
        QVERIFY(f->option(2)->isChecked());
        QCOMPARE(frame("FrmMessage")->title(), QStringLiteral("3]"));
        QCOMPARE(f->editor().dateText(), QStringLiteral("25/12/04"));
        f->editor().selectKind(ScheduleKind::AtEveryStart);
        QCOMPARE(f->editor().dateText(), QStringLiteral("__/__/__"));
        f->editor().selectAction(ContentAction::Launch);
        QVERIFY(f->pathBox()->isVisible());
        QVERIFY(f->control<QPushButton>("optProg")->isChecked());
    }
};

// Builds the application object and runs each private slot as a test. The moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAlertEditor)
#include "tst_alerteditor.moc"
