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

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// The alerts as the main window fires them: at start through the start rules, then through its scheduler,
// each in a real popup.
class TestStartAlerts : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<frmPrincipal> window;
    QStringList events; // what happened, in order
    // What to do in each popup once it is on screen; by default its first button closes it.
    std::function<void(frmIlvane*)> inPopup;

    void writeProfile(const QList<AlertRow>& rows) {
        QVERIFY(!ProfileFile(fake->files, dir.filePath(QStringLiteral("Marie.dvk")))
                     .RewriteProfileFromList(rows));
    }

    StartupSequence::Outcome start() {
        window = std::make_unique<frmPrincipal>(*context);
        connect(&window->alertFiring(), &AlertFiring::editorSelectionRequested, this,
                [this](EditorChoice choice) {
                    const char* names[] = {"None", "Option1", "Option2", "optProg"};
                    events << QStringLiteral("select ") + QLatin1String(names[int(choice)]);
                });
        connect(&window->alertPopups(), &AlertPopupPresenter::trayWindowRequested, this,
                [this] { events << QStringLiteral("tray"); });
        connect(&window->alertPopups(), &AlertPopupPresenter::programEndRequested, this,
                [this] { events << QStringLiteral("end"); });
        connect(&window->alertPopups(), &AlertPopupPresenter::popupShown, this, [this](frmIlvane* popup) {
            const auto command2 = popup->findChild<QPushButton*>(QStringLiteral("Command2"));
            const auto command1 = popup->findChild<QPushButton*>(QStringLiteral("Command1"));
            events << QStringLiteral("popup %1 | %2 | %3 | pending=%4")
                          .arg(popup->messageText().trimmed(), command1->text(),
                               command2->isHidden() ? QStringLiteral("-") : command2->text(),
                               state->PendingLaunch);
            QTimer::singleShot(0, popup, [this, popup] {
                if (inPopup)
                    inPopup(popup);
                else
                    popup->Command1_Click();
            });
        });
        return window->runStartup({dir.path(), QStringLiteral("/usr/lib/ilvane"), QStringLiteral("5.2.1")});
    }

private slots:
    void init() {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        fake = std::make_unique<FakePlatform>();
        fake->clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 0)));
        fake->settings.write(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\Profil"),
                             QStringLiteral("Marie.dvk"));
        state = std::make_unique<AppState>();
        context = std::make_unique<AppContext>(AppContext{fake->platform, *state});
        events.clear();
        inPopup = nullptr;
    }

    void cleanup() { window.reset(); }

    void startAlertsShowOneAfterTheOtherInFileOrder() {
        writeProfile(
            {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonne journée")},
             {QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Plus tard")},
             {QStringLiteral("25/12/04"), QStringLiteral("Start"), QStringLiteral("Noël")},
             {QStringLiteral("samedis"), QStringLiteral("00:00"), QStringLiteral("Lancer:/usr/bin/jeu")}});
        QCOMPARE(start(), StartupSequence::Outcome::WentToTray);
        const QString hide = QStringLiteral("Ne pas afficher ILVANE après les messages");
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
        QCOMPARE(fake->desktop.beeps, 3);
        // "Annuler" before the end of the countdown: nothing started, nothing left pending.
        QVERIFY(fake->desktop.commands.isEmpty());
        QCOMPARE(state->PendingLaunch, QString());
        QVERIFY(window->scheduler().isActive());
    }

    void command2DuringTheStartUpKeepsTheMainWindow() {
        writeProfile({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonne journée")}});
        inPopup = [](frmIlvane* popup) {
            popup->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
            popup->Command1_Click();
        };
        QCOMPARE(start(), StartupSequence::Outcome::StayedOnScreen);
    }

    void anExitRequestAmongTheStartAlertsShowsNoMore() {
        writeProfile({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:Restart:}")},
                      {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Jamais montré")}});
        inPopup = [](frmIlvane* popup) {
            for (int step = 1; step <= 10; ++step)
                popup->Timer2_Timer();
            popup->accept(); // the program would have ended here
        };
        start();
        QCOMPARE(
            events,
            (QStringList{QStringLiteral("popup Redemarrage de l'ordinateur\r\ndans : 10 secondes | Annuler | "
                                        "Ne pas afficher ILVANE après les messages | pending={:Restart:}"),
                         QStringLiteral("end")}));
        QCOMPARE(fake->power.calls, QStringList{QStringLiteral("Reboot")});
        QVERIFY(window->alertPopups().programEnding());
    }

    // A refused request is reported in the popup, and once it is closed the start-up goes on with the
    // alerts that follow.
    void aRefusedExitRequestAmongTheStartAlertsShowsTheRest() {
        writeProfile(
            {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:ShutDown:}")},
             {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Après le refus")}});
        fake->power.failure = QStringLiteral("Access denied");
        inPopup = [this](frmIlvane* popup) {
            if (popup->mode() == PopupLoad::Mode::SystemActionCountdown) {
                for (int step = 1; step <= 10; ++step)
                    popup->Timer2_Timer();
                events << QStringLiteral("report ") + popup->messageText();
            }
            popup->Command1_Click();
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
        QCOMPARE(fake->power.calls, QStringList{QStringLiteral("PowerOff")});
        QVERIFY(!window->alertPopups().programEnding());
        QVERIFY(window->scheduler().isActive());
    }

    // A message that holds a token is shown as the message it is: nothing pending, nothing performed.
    void aMessageHoldingATokenIsOnlyShown() {
        writeProfile(
            {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Rappel:{:ShutDown:}")}});
        inPopup = [this](frmIlvane* popup) {
            for (int step = 1; step <= 12; ++step) {
                popup->Timer1_Timer();
                popup->Timer2_Timer();
            }
            popup->Command1_Click();
        };
        QCOMPARE(start(), StartupSequence::Outcome::WentToTray);
        QCOMPARE(events,
                 (QStringList{QStringLiteral("popup Rappel:{:ShutDown:} | Ok | Ne pas afficher ILVANE "
                                             "après les messages | pending="),
                              QStringLiteral("tray"), QStringLiteral("select Option1")}));
        QVERIFY(fake->power.calls.isEmpty());
        QVERIFY(!window->alertPopups().programEnding());
    }

    void quittingWhileAPopupIsOpenShowsNoMore() {
        writeProfile({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Premier")},
                      {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Second")}});
        inPopup = [](frmIlvane*) {
            QCoreApplication::exit(0);
        };
        start();
        QCOMPARE(events.filter(QStringLiteral("popup")).size(), 1);
        QVERIFY(window->alertPopups().programEnding());
        // Entering the main loop clears the request to quit, so that the next tests' loops run again.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    // The skin page's preview: the shared current record in a popup whose buttons stay as designed. An
    // alert that comes due meanwhile waits until the preview closes.
    void thePreviewShowsTheCurrentRecordAndAlertsWaitForIt() {
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Rendez-vous")}});
        start();
        int popups = 0;
        inPopup = [&](frmIlvane* popup) {
            if (++popups == 1) {
                fake->clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 30, 0, 2)));
                window->scheduler().wake();
                events << QStringLiteral("waiting %1").arg(window->scheduler().waitingAlerts());
            }
            popup->Command1_Click();
        };
        state->currentRecord.setMessage(QStringLiteral("Aperçu du skin bleu.drs"));
        window->optionsRequests().showAlertPopupModally();
        QTRY_COMPARE(popups, 2);
        QCOMPARE(
            events,
            (QStringList{QStringLiteral("popup Aperçu du skin bleu.drs | Ok | Ne pas afficher ILVANE "
                                        "après les messages | pending="),
                         QStringLiteral("waiting 1"), QStringLiteral("tray"),
                         QStringLiteral("popup Rendez-vous | Ok | - | pending="), QStringLiteral("tray")}));
        QCOMPARE(fake->desktop.beeps, 1); // the alert's, not the preview's
    }

    void aTimedLaunchFiresThroughTheScheduler() {
        writeProfile(
            {{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Lancer:/usr/bin/jeu")},
             {QStringLiteral("jours"), QStringLiteral("08:30"), QStringLiteral("Café")}});
        start();
        QVERIFY(events.isEmpty());
        // The list's tooltip follows its selected row at each evaluated second.
        window->alertListFrame()->selectRow(1);
        fake->clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 30, 0, 2)));
        window->scheduler().wake();
        QCOMPARE(events, (QStringList{
                             QStringLiteral("popup Lancement de \r\n/usr/bin/jeu\r\ndans :10 | Annuler | - | "
                                            "pending=/usr/bin/jeu"),
                             QStringLiteral("tray"),
                             QStringLiteral("select optProg"),
                             QStringLiteral("popup Café | Ok | - | pending="),
                             QStringLiteral("tray"),
                         }));
        qDebug() << events;
        QCOMPARE(window->alertListFrame()->listView()->toolTip(), QStringLiteral("jours | 08:30 | Café"));
    }
};

QTEST_MAIN(TestStartAlerts)
#include "tst_startalerts.moc"
