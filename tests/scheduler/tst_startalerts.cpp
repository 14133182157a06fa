/*
 * Tests the alerts the main window fires, from the start-up sequence through its scheduler, each
 * shown in a real popup on a fake platform. start() creates the window and connects to the
 * editor-selection, tray, program-end and popup-shown signals. It writes each signal as one line
 * of events and runs the start-up sequence. For every shown popup it records the message, the
 * first button's text, the second button's text (or "-" when hidden) and the pending launch. It
 * then queues either the test's inPopup action or a click on the close button. Tests compare these
 * lines with the beeps, the fake power and desktop calls, and the scheduler's state.
 */
#include "editor/alertlistframe.h"
#include "mainwindow/frmprincipal.h"
#include "platform/fake/fakeplatform.h"
#include "popup/alertpopuppresenter.h"
#include "popup/frmilvane.h"
#include "scheduler/alertfiring.h"
#include "scheduler/scheduler.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"
#include "support/mainwindowtest.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// The alerts as the main window fires them: at start through the start rules, then through its scheduler,
// each in a real popup.
class TestStartAlerts : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowTest> t;
    // Cleared in init, so each test sees only its own start-up and later alerts.
    QStringList events; // what happened, in order
    // What to do in each popup once it is on screen; by default its first button closes it.
    std::function<void(frmIlvane*)> inPopup;

    // Builds the window, wires the recorders and runs the start-up, returning how it ended.
    StartupSequence::Outcome start() {
        t->createWindow();
        connect(&t->window->alertFiring(), &AlertFiring::editorSelectionRequested, this,
                [this](EditorChoice choice) {
                    // Indexed by the EditorChoice value, so this array must follow the enum's
                    // order.
                    const char* names[] = {"None", "Option1", "Option2", "optProg"};
                    events << QStringLiteral("select ") + QLatin1String(names[int(choice)]);
                });
        connect(&t->window->alertPopups(), &AlertPopupPresenter::trayWindowRequested, this,
                [this] { events << QStringLiteral("tray"); });
        connect(&t->window->alertPopups(), &AlertPopupPresenter::programEndRequested, this,
                [this] { events << QStringLiteral("end"); });
        connect(&t->window->alertPopups(), &AlertPopupPresenter::popupShown, this, [this](frmIlvane* popup) {
            const auto command2 = popup->findChild<QPushButton*>(QStringLiteral("Command2"));
            const auto command1 = popup->findChild<QPushButton*>(QStringLiteral("Command1"));
            events << QStringLiteral("popup %1 | %2 | %3 | pending=%4")
                          .arg(popup->messageText().trimmed(), command1->text(),
                               command2->isHidden() ? QStringLiteral("-") : command2->text(),
                               t->state.PendingLaunch);
            // The zero delay runs the action only once control is back in an event loop, not
            // inside the signal; with the popup as context, Qt drops the call if the popup is
            // destroyed first.
            QTimer::singleShot(0, popup, [this, popup] {
                if (inPopup)
                    inPopup(popup);
                else
                    popup->clickClose();
            });
        });
        // Runs the start-up with the test folder, an install path and a version string.
        return t->window->runStartup(
            {t->folder(), QStringLiteral("/usr/lib/ilvane"), QStringLiteral("5.2.1")});
    }

private slots:
    void init() {
        t = std::make_unique<MainWindowTest>();
        // 08:00 on a Saturday, before every timed alert in these tests.
        t->fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 0)));
        // The profile name is stored in the fake settings under this key.
        t->fake.settings.write(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\Profil"),
                               QStringLiteral("Marie.dvk"));
        events.clear();
        // No action means each popup is closed by its button.
        inPopup = nullptr;
    }

    void cleanup() { t.reset(); }

    // The 08:30 alert is not due at 08:00 and never shows; 25/12/04 is a Saturday, so the Saturday
    // launch at 00:00 counts at start and comes third, after the two Start alerts in file order.
    void startAlertsShowOneAfterTheOtherInFileOrder() {
        t->writeProfile(
            {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonne journée")},
             {QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Plus tard")},
             {QStringLiteral("25/12/04"), QStringLiteral("Start"), QStringLiteral("Noël")},
             {QStringLiteral("samedis"), QStringLiteral("00:00"), QStringLiteral("Lancer:/usr/bin/jeu")}});
        QCOMPARE(start(), StartupSequence::Outcome::WentToTray);
        const QString hide = QStringLiteral("Ne pas afficher ILVANE après les messages");
        // Each closed popup is followed by a tray request, and the editor-selection requests fall
        // between the popups as listed.
        QCOMPARE(events,
                 (QStringList{
                     QStringLiteral("popup Bonne journée | Ok | %1 | pending=").arg(hide),
                     QStringLiteral("tray"),
                     QStringLiteral("select Option1"),
                     QStringLiteral("select Option2"),
                     QStringLiteral("popup Noël | Ok | %1 | pending=").arg(hide),
                     QStringLiteral("tray"),
                     QStringLiteral("popup Lancement de \r\n/usr/bin/jeu\r\ndans :10 | Annuler | %1 | "
                                    "pending=/usr/bin/jeu")
                         .arg(hide),
                     QStringLiteral("tray"),
                 }));
        // One beep per popup: three.
        QCOMPARE(t->fake.desktop.beeps, 3);
        // "Annuler" before the end of the countdown: nothing started, nothing left pending.
        QVERIFY(t->fake.desktop.commands.isEmpty());
        QCOMPARE(t->state.PendingLaunch, QString());
        // Once the start alerts are done, the scheduler takes over.
        QVERIFY(t->window->scheduler().isActive());
    }

    void command2DuringTheStartUpKeepsTheMainWindow() {
        t->writeProfile({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonne journée")}});
        // Clicking the second button before closing keeps the main window on screen instead of
        // sending it to the tray.
        inPopup = [](frmIlvane* popup) {
            popup->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
            popup->clickClose();
        };
        QCOMPARE(start(), StartupSequence::Outcome::StayedOnScreen);
    }

    void anExitRequestAmongTheStartAlertsShowsNoMore() {
        t->writeProfile(
            {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:Restart:}")},
             {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Jamais montré")}});
        inPopup = [](frmIlvane* popup) {
            // Ten steps run the restart countdown to its end, which calls Reboot on the fake
            // power.
            for (int step = 1; step <= 10; ++step)
                popup->systemActionStep();
            // Accepting stands for the ending that the reboot would cause.
            popup->accept(); // the program would have ended here
        };
        start();
        // No tray follows the restart popup, and the second Start alert is never shown once the
        // presenter reports the program ending.
        QCOMPARE(
            events,
            (QStringList{QStringLiteral("popup Redemarrage de l'ordinateur\r\ndans : 10 secondes | Annuler | "
                                        "Ne pas afficher ILVANE après les messages | pending={:Restart:}"),
                         QStringLiteral("end")}));
        QCOMPARE(t->fake.power.calls, QStringList{QStringLiteral("Reboot")});
        QVERIFY(t->window->alertPopups().programEnding());
    }

    // A refused request is reported in the popup, and once it is closed the start-up goes on with the
    // alerts that follow.
    void aRefusedExitRequestAmongTheStartAlertsShowsTheRest() {
        t->writeProfile(
            {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:ShutDown:}")},
             {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Après le refus")}});
        // The fake power refuses with this text.
        t->fake.power.failure = QStringLiteral("Access denied");
        inPopup = [this](frmIlvane* popup) {
            // Only the countdown popup runs its steps; once it is refused, the popup's message
            // becomes the report, which is recorded before closing.
            if (popup->mode() == PopupLoad::Mode::SystemActionCountdown) {
                for (int step = 1; step <= 10; ++step)
                    popup->systemActionStep();
                events << QStringLiteral("report ") + popup->messageText();
            }
            popup->clickClose();
        };
        QCOMPARE(start(), StartupSequence::Outcome::WentToTray);
        const QString hide = QStringLiteral("Ne pas afficher ILVANE après les messages");
        QCOMPARE(
            events,
            (QStringList{
                QStringLiteral("popup Arrêt de l'ordinateur\r\ndans : 10 secondes | Annuler | %1 | "
                               "pending={:ShutDown:}")
                    .arg(hide),
                QStringLiteral("report Le système a refusé l'arrêt de l'ordinateur :\r\nAccess denied"),
                QStringLiteral("tray"), QStringLiteral("popup Après le refus | Ok | %1 | pending=").arg(hide),
                QStringLiteral("tray"), QStringLiteral("select Option1")}));
        // PowerOff was called once and refused, so the program goes on and the scheduler stays
        // active.
        QCOMPARE(t->fake.power.calls, QStringList{QStringLiteral("PowerOff")});
        QVERIFY(!t->window->alertPopups().programEnding());
        QVERIFY(t->window->scheduler().isActive());
    }

    // A message that holds a token is shown as the message it is: nothing pending, nothing performed.
    void aMessageHoldingATokenIsOnlyShown() {
        // The message does not begin with "Lancer:", so its token is plain text.
        t->writeProfile(
            {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Rappel:{:ShutDown:}")}});
        inPopup = [this](frmIlvane* popup) {
            // Twelve steps of both countdowns, more than the ten either needs, show that nothing
            // ever runs.
            for (int step = 1; step <= 12; ++step) {
                popup->fileCountdownStep();
                popup->systemActionStep();
            }
            popup->clickClose();
        };
        QCOMPARE(start(), StartupSequence::Outcome::WentToTray);
        QCOMPARE(events,
                 (QStringList{QStringLiteral("popup Rappel:{:ShutDown:} | Ok | Ne pas afficher ILVANE "
                                             "après les messages | pending="),
                              QStringLiteral("tray"), QStringLiteral("select Option1")}));
        QVERIFY(t->fake.power.calls.isEmpty());
        QVERIFY(!t->window->alertPopups().programEnding());
    }

    void quittingWhileAPopupIsOpenShowsNoMore() {
        t->writeProfile({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Premier")},
                         {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Second")}});
        // Asking to quit from inside the first popup must stop the start-up before the second
        // alert.
        inPopup = [](frmIlvane*) {
            QCoreApplication::exit(0);
        };
        start();
        QCOMPARE(events.filter(QStringLiteral("popup")).size(), 1);
        QVERIFY(t->window->alertPopups().programEnding());
        // Entering the main loop clears the request to quit, so that the next tests' loops run again.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // Returns at once through the queued quit, leaving the application ready for the next
        // test.
        QCoreApplication::exec();
    }

    // The skin page's preview: the shared current record in a popup whose buttons stay as designed. An
    // alert that comes due meanwhile waits until the preview closes.
    void thePreviewShowsTheCurrentRecordAndAlertsWaitForIt() {
        // Due at 08:30, so nothing shows at the 08:00 start.
        t->writeProfile(
            {{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Rendez-vous")}});
        start();
        int popups = 0;
        // Captures the local counter by reference, which stays alive until QTRY_COMPARE returns.
        inPopup = [&](frmIlvane* popup) {
            if (++popups == 1) {
                // While the preview is open, the clock moves 2 ms past 08:30 and the scheduler is
                // woken: the alert is counted as waiting instead of shown.
                t->fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 30, 0, 2)));
                t->window->scheduler().wake();
                events << QStringLiteral("waiting %1").arg(t->window->scheduler().waitingAlerts());
            }
            popup->clickClose();
        };
        t->state.currentRecord.setMessage(QStringLiteral("Aperçu du skin bleu.drs"));
        // The preview shows the shared current record with its second button visible, while the
        // alert that follows hides it ("-").
        t->window->optionsRequests().showAlertPopupModally();
        // Spins the event loop until both the preview and the waiting alert were handled.
        QTRY_COMPARE(popups, 2);
        QCOMPARE(
            events,
            (QStringList{QStringLiteral("popup Aperçu du skin bleu.drs | Ok | Ne pas afficher ILVANE "
                                        "après les messages | pending="),
                         QStringLiteral("waiting 1"), QStringLiteral("tray"),
                         QStringLiteral("popup Rendez-vous | Ok | - | pending="), QStringLiteral("tray")}));
        QCOMPARE(t->fake.desktop.beeps, 1); // the alert's, not the preview's
    }

    // A weekday alert at "00:00" is shown at a start that day, and on a running program at that day's
    // 00:00:00: shown at start, it does not come again at that second, not even when the clock, started an
    // hour ahead just after midnight, is set right and passes midnight again.
    void aWeekdayAlertShownAtStartIsNotShownAgainAtItsMidnight_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("setRightTo"); // invalid: the clock is right
        // 26/12/2004 is a Sunday.
        const QDate sunday(2004, 12, 26);
        QTest::newRow("started in the first second of the day")
            << QDateTime(sunday, QTime(0, 0, 0, 300)) << QDateTime();
        // Started at 00:30, an hour ahead, then set right to 23:30:10 on Saturday; steadyLag moves
        // by the same offset of -3,590,000 ms.
        QTest::newRow("started an hour ahead, set right")
            << QDateTime(sunday, QTime(0, 30)) << QDateTime(sunday.addDays(-1), QTime(23, 30, 10));
    }

    void aWeekdayAlertShownAtStartIsNotShownAgainAtItsMidnight() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, setRightTo);
        // The Sunday alert counts at a start that Sunday; the daily one does not.
        t->writeProfile({{QStringLiteral("dimanches"), QStringLiteral("00:00"), QStringLiteral("Dimanche")},
                         {QStringLiteral("jours"), QStringLiteral("00:00"), QStringLiteral("Minuit")}});
        t->fake.clock.set(start);
        this->start();
        Scheduler& scheduler = t->window->scheduler();
        if (setRightTo.isValid()) {
            t->fake.clock.steadyLag += start.msecsTo(setRightTo);
            t->fake.clock.set(setRightTo);
        }
        scheduler.wake();
        // At 00:00:00.502 on Sunday the daily alert fires while the program runs, and the Sunday
        // alert, already shown at start, does not fire again.
        t->fake.clock.set(QDateTime(QDate(2004, 12, 26), QTime(0, 0, 0, 502)));
        scheduler.wake();
        const QString hide = QStringLiteral("Ne pas afficher ILVANE après les messages");
        // The alert of every day is not due at start: it fires at 00:00:00 while the program runs.
        const QStringList expected{QStringLiteral("popup Dimanche | Ok | %1 | pending=").arg(hide),
                                   QStringLiteral("tray"), QStringLiteral("popup Minuit | Ok | - | pending="),
                                   QStringLiteral("tray")};
        QCOMPARE(events, expected);
    }

    void aTimedLaunchFiresThroughTheScheduler() {
        // A dated launch and a daily message, both at 08:30.
        t->writeProfile(
            {{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Lancer:/usr/bin/jeu")},
             {QStringLiteral("jours"), QStringLiteral("08:30"), QStringLiteral("Café")}});
        start();
        // At the 08:00 start neither is due.
        QVERIFY(events.isEmpty());
        // The list's tooltip follows its selected row at each evaluated second.
        t->window->alertListFrame()->selectRow(1);
        t->fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 30, 0, 2)));
        t->window->scheduler().wake();
        // The launch comes first with its second button hidden, then the launch editor selection,
        // then the daily message.
        QCOMPARE(events, (QStringList{
                             QStringLiteral("popup Lancement de \r\n/usr/bin/jeu\r\ndans :10 | Annuler | - | "
                                            "pending=/usr/bin/jeu"),
                             QStringLiteral("tray"),
                             QStringLiteral("select optProg"),
                             QStringLiteral("popup Café | Ok | - | pending="),
                             QStringLiteral("tray"),
                         }));
        qDebug() << events;
        // Row 1 is the daily message, so the tooltip shows its date, time and message joined by "
        // | ".
        QCOMPARE(t->window->alertListFrame()->listView()->toolTip(), QStringLiteral("jours | 08:30 | Café"));
    }
};

QTEST_MAIN(TestStartAlerts)
#include "tst_startalerts.moc"
