/*
 * Tests the alert popup frmIlvane on PopupFixture's fakes: its texts for each schedule and
 * command, its two countdowns, its buttons and ways of closing, and its skins. Countdowns are
 * driven by calling fileCountdownStep() and systemActionStep() directly, so no test waits for
 * Timer1 or Timer2 to fire. Each test builds its own fixture, so clock, desktop, settings and
 * power requests start fresh. The clock reads 25/12/04 08:05:06, a Saturday, which fixes the date
 * line and which schedules count as today. Popups are opened as the scheduler opens them, with
 * PendingLaunch set first, or prepared ahead and loaded with their alert later.
 */
#include "popupfixture.h"

#include "popup/alertpopuppresenter.h"
#include "popup/popupwidgets.h"
#include "scheduler/duealert.h"
#include "store/ilvanesettings.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Popup texts use CR LF line ends. The text box shows them as single newlines, which
// textsOfEveryKind checks apart.
const QString CRLF = QStringLiteral("\r\n");

// Each helper finds a control by object name among all the popup's descendants.
QString labelText(const frmIlvane& popup, const char* name) {
    return popup.findChild<QLabel*>(QLatin1String(name))->text();
}
QPushButton* button(const frmIlvane& popup, const char* name) {
    return popup.findChild<QPushButton*>(QLatin1String(name));
}
QTimer* timer(const frmIlvane& popup, const char* name) {
    return popup.findChild<QTimer*>(QLatin1String(name));
}

// The colours a skin can change, in the order of its fields: 1 date text, 2 date background, 3 message
// text, "Ilvane Pro" and the message frame's border, 4 message background and frame fill, 5 band,
// 6 kind texts, 7 window background.
QList<QColor> skinnable(const frmIlvane& popup) {
    const auto today = popup.findChild<QLabel*>(QStringLiteral("lblToday"));
    const auto message = popup.findChild<QPlainTextEdit*>(QStringLiteral("lblMESSAGE"));
    const auto frame = popup.findChild<ShapeWidget*>(QStringLiteral("ShapeMessage"));
    // Eleven entries for seven fields: field 3 colours three of them, and fields 4 and 6 two each,
    // as FieldOf lists. A frame with no border reads as transparent, so a design without one still
    // compares.
    return {today->palette().color(QPalette::WindowText),
            today->palette().color(QPalette::Window),
            message->palette().color(QPalette::Text),
            popup.findChild<QLabel*>(QStringLiteral("Label3"))->palette().color(QPalette::WindowText),
            frame->border().value_or(Qt::transparent),
            message->palette().color(QPalette::Base),
            frame->fill(),
            popup.findChild<ShapeWidget*>(QStringLiteral("Shape1"))->fill(),
            popup.findChild<QLabel*>(QStringLiteral("lblType"))->palette().color(QPalette::WindowText),
            popup.findChild<QLabel*>(QStringLiteral("lblTypeTitre"))->palette().color(QPalette::WindowText),
            popup.palette().color(QPalette::Window)};
}
// Which skin field colours each entry of skinnable().
const int FieldOf[] = {1, 2, 3, 3, 3, 4, 4, 5, 6, 6, 7};

// Red is the lowest byte, then green, then blue. 255 gives (255,0,0), 65280 gives (0,255,0) and
// 16711680 gives (0,0,255). Bits above the third byte are dropped, so 16777216 would give black.
QColor fromSkinNumber(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

class TestFrmIlvane : public QObject {
    Q_OBJECT

private slots:
    void windowAndDateLine() {
        PopupFixture f;
        const auto popup = f.open(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonjour"));
        QCOMPARE(popup->windowTitle(), QStringLiteral("{Dorvak} - I L V A  N E    Premium"));
        QCOMPARE(popup->size(), QSize(481, 200));
        // The fixture's clock gives the date line. Seconds are left out, so 08:05:06 reads 08:05.
        QCOMPARE(labelText(*popup, "lblToday"),
                 QStringLiteral("Nous sommes le Samedi 25 Décembre 2004, il est 08:05"));
        QCOMPARE(labelText(*popup, "lblTypeTitre"), QStringLiteral("Type de message :"));
        QCOMPARE(labelText(*popup, "Label3"), QStringLiteral("Ilvane Pro"));
        QCOMPARE(button(*popup, "Command1")->text(), QStringLiteral("Ok"));
        // Ok is the default button, which is why Return in the message box presses it.
        QVERIFY(button(*popup, "Command1")->isDefault());
        QCOMPARE(button(*popup, "Command2")->text(),
                 QStringLiteral("Ne pas afficher ILVANE après les messages"));
    }

    // The popup prepared before an alert's second leaves no trace: no popup counted or announced as
    // closed, the shared values untouched, nothing started, nothing shown, no beep. Thrown away unused,
    // it is not announced as closed either. (The presenter makes the beep ready beside it.)
    void aPreparedPopupTouchesNothing() {
        PopupFixture f;
        // currentRecord and PendingLaunch hold values that a popup built for an alert reads or
        // clears. Any change to them would show that the prepared popup acted.
        f.state.currentRecord = AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"),
                                                       QStringLiteral("Lancer:{:Shutdown:}"));
        f.state.PendingLaunch = QStringLiteral("/usr/bin/true");
        const AlertRecord record = f.state.currentRecord;
        // The tracker is one process-wide instance. The spy catches allClosed from any popup,
        // including this one when it is destroyed.
        QSignalSpy closed(&AlertPopupTracker::instance(), &AlertPopupTracker::allClosed);

        std::unique_ptr<frmIlvane> prepared = frmIlvane::prepare(*f.context);

        QVERIFY(!prepared->isVisible());
        // The native window already exists while the popup stays hidden.
        QVERIFY(prepared->testAttribute(Qt::WA_WState_Created));
        QCOMPARE(frmIlvane::openCount(), 0);
        QCOMPARE(f.state.currentRecord, record);
        QCOMPARE(f.state.PendingLaunch, QStringLiteral("/usr/bin/true"));
        QVERIFY(!timer(*prepared, "Timer1")->isActive());
        QVERIFY(!timer(*prepared, "Timer2")->isActive());
        // Destroying the unused popup must not emit allClosed.
        prepared.reset();
        QCOMPARE(closed.size(), 0);
        QVERIFY(f.power.calls.isEmpty());
        QVERIFY(f.fake.desktop.commands.isEmpty());
        QCOMPARE(f.fake.desktop.beeps, 0);
    }

    // A popup prepared ahead and loaded when its alert is due reads exactly as one built for the alert:
    // its texts, its buttons, its countdown, and the skin and shared values as they are at the load, not
    // as they were when it was prepared.
    void aPreparedPopupReadsAsOneBuiltForItsAlert_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("mainWindowAfter");
        // mainWindowAfter varies between rows, so Command2's caption, which follows
        // ShowMainWindowAfterAlerts, varies too.
        QTest::newRow("message") << QStringLiteral("Réunion à 9 h") << QString() << true;
        QTest::newRow("file") << QStringLiteral("Lancer:/usr/bin/jeu") << QStringLiteral("/usr/bin/jeu")
                              << false;
        QTest::newRow("system action")
            << QStringLiteral("Lancer:{:Shutdown:}") << QStringLiteral("{:Shutdown:}") << true;
        // An unknown action keeps its pending value but runs no countdown.
        QTest::newRow("unknown action")
            << QStringLiteral("Lancer:{:Envol:}") << QStringLiteral("{:Envol:}") << false;
    }
    void aPreparedPopupReadsAsOneBuiltForItsAlert() {
        QFETCH(QString, message);
        QFETCH(QString, pending);
        QFETCH(bool, mainWindowAfter);
        PopupFixture f;
        // Prepared before the skin file, the setting, the option and the clock change. A popup
        // that read any of them at preparation would differ from the one built after.
        std::unique_ptr<frmIlvane> prepared = frmIlvane::prepare(*f.context);
        // What changes between the preparation and the second.
        QFile skin(f.state.skinFolder() + QStringLiteral("bleu.drs"));
        QVERIFY(skin.open(QIODevice::WriteOnly));
        // Seven fields. The last, 0, turns the window background black, which is checked at the
        // end.
        skin.write("255,65280,16711680,12632256,8421504,16777215,0");
        skin.close();
        QVERIFY(f.fake.settings.write(IlvaneSettings::SkinPath, QStringLiteral("bleu.drs")));
        f.state.ShowMainWindowAfterAlerts = mainWindowAfter;
        // At 09:00 the date line differs from the 08:05 it would have read at preparation.
        f.fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(9, 0, 0)));

        const AlertRecord alert =
            AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("09:00"), message);
        f.state.PendingLaunch = pending;
        // load() counts as an opening, so openCount is 1. Building the second popup brings it to
        // 2.
        prepared->load(alert);
        QCOMPARE(frmIlvane::openCount(), 1);
        const auto built = std::make_unique<frmIlvane>(*f.context, alert);

        // QCOMPARE returns from the test at the first mismatch, so the loop stops there.
        for (const char* name : {"lblToday", "lblType", "lblTypeTitre", "Label3"})
            QCOMPARE(labelText(*prepared, name), labelText(*built, name));
        for (const char* name : {"Command1", "Command2"})
            QCOMPARE(button(*prepared, name)->text(), button(*built, name)->text());
        QCOMPARE(prepared->messageText(), built->messageText());
        QCOMPARE(prepared->findChild<QPlainTextEdit*>(QStringLiteral("lblMESSAGE"))->toPlainText(),
                 built->findChild<QPlainTextEdit*>(QStringLiteral("lblMESSAGE"))->toPlainText());
        QCOMPARE(prepared->mode(), built->mode());
        // The count and the running timers must match, so load() must start Timer1 for a file and
        // Timer2 for a known action, as the constructor does.
        QCOMPARE(prepared->countdown(), built->countdown());
        for (const char* name : {"Timer1", "Timer2"})
            QCOMPARE(timer(*prepared, name)->isActive(), timer(*built, name)->isActive());
        // Both popups take every colour from the file written after preparation. The last entry
        // proves it: black, from the seventh field.
        QCOMPARE(skinnable(*prepared), skinnable(*built));
        QCOMPARE(skinnable(*prepared).last(), fromSkinNumber(0));
        QCOMPARE(frmIlvane::openCount(), 2);
    }

    void textsOfEveryKind_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("countdown"); // the timer that runs, if any

        // Three hundred underscores are what an unknown action shows in place of a message.
        const QString underscores(300, QLatin1Char('_'));
        // Each row is a tag and six columns. countdown names Timer1, Timer2 or, when empty, no
        // running timer.
        auto row = [](const char* name, const QString& date, const QString& time, const QString& message,
                      const QString& pending, const QString& shown, const QString& type,
                      const char* countdown) {
            QTest::newRow(name) << date << time << message << pending << shown << type
                                << QString::fromLatin1(countdown);
        };
        // Messages and the kind their schedule gives (25/12/04 is today, a Saturday).
        row("every start", "Tous", "Start", "   Bonne journée  ", "", "Bonne journée",
            "A tous les démarrages", "");
        // A time without a date means today at that time.
        row("today at a time", "Tous", "08:30", "Rendez-vous", "", "Rendez-vous",
            "Aujourd'hui, à une heure précise", "");
        // A date without a time counts as a session-start alert only when the date is today. On
        // another day, in the next row, the kind is Inconnu.
        row("at start today", "25/12/04", "Start", "Noël", "", "Noël",
            "A une date précise , au démarrage de la session", "");
        row("at start another day", "24/12/04", "Start", "Réveillon", "", "Réveillon", "Inconnu", "");
        row("date and time", "25/12/04", "14:30", "Dentiste", "", "Dentiste",
            "A une date et a une heure précises", "");
        // The Saturdays kind ends in two blanks, kept as they are, while the Sundays kind has
        // none.
        row("weekday keeps its blanks", "samedis", "00:00", "Marché", "", "Marché", "Tous les samedis  ", "");
        row("long weekday", "dimanches", "10:00", "Messe", "", "Messe", "Tous les dimanches", "");
        row("every day", "jours", "12:00", "Déjeuner", "", "Déjeuner", "Tous les jours", "");
        row("short message", "jours", "12:00", "Midi", "", "Midi", "Tous les jours", "");
        // CR LF inside a message is kept as it is in messageText().
        row("lines", "jours", "12:00", "Ligne 1\r\nLigne 2", "", "Ligne 1\r\nLigne 2", "Tous les jours", "");
        // Files.
        row("program", "25/12/04", "14:30", "Lancer:/usr/bin/jeu", "/usr/bin/jeu",
            CRLF + "Lancement de " + CRLF + "/usr/bin/jeu" + CRLF + "dans :10", "Lancement d'un programme",
            "Timer1");
        // A media file is opened through xdg-open with its path quoted, yet the text names the
        // file alone. The first text reads "dans :10" with no blank, unlike the "dans : 9" of the
        // steps that follow.
        row("media", "samedis", "07:00", "Jouer:/musique/réveil.mp3", "xdg-open \"/musique/réveil.mp3\"",
            CRLF + "Lancement de " + CRLF + "/musique/réveil.mp3" + CRLF + "dans :10",
            "Lancement d'un programme", "Timer1");
        // System actions.
        row("shut down", "Tous", "Start", "Lancer:{:ShutDown:}", "{:ShutDown:}",
            "Arrêt de l'ordinateur" + CRLF + "dans : 10 secondes", "Arrêt de l'ordinateur.", "Timer2");
        // System actions count in seconds on Timer2. Files count on Timer1.
        row("restart", "Tous", "Start", "Lancer:{:Restart:}", "{:Restart:}",
            "Redemarrage de l'ordinateur" + CRLF + "dans : 10 secondes", "Redemarrage de l'ordinateur.",
            "Timer2");
        row("log off", "Tous", "Start", "Lancer:{:Disconnect:}", "{:Disconnect:}",
            "Déconnexion de l'utilisateur" + CRLF + "dans : 10 secondes", "Déconnexion de l'utilisateur.",
            "Timer2");
        row("suspend", "Tous", "Start", "Lancer:{:Sleep:}", "{:Sleep:}",
            "Mise en veille du systeme" + CRLF + "dans : 10 secondes", "Mise en veille du systeme.",
            "Timer2");
        // A token must be one of the four known ones and stand alone. {:Hibernate:} and
        // "{:Sleep:}!" both show underscores, the kind Inconnu, and run no timer.
        row("unknown action", "Tous", "Start", "Lancer:{:Hibernate:}", "{:Hibernate:}", underscores,
            "Inconnu", "");
        row("unknown action in another word", "Tous", "Start", "Lancer:{:Sleep:}!", "{:Sleep:}!", underscores,
            "Inconnu", "");
        // A token acts only after "Lancer:": a message that holds one is shown whole, with its kind.
        row("message of seven characters and a token", "Tous", "Start", "Rappel:{:ShutDown:}", "",
            "Rappel:{:ShutDown:}", "A tous les démarrages", "");
        // With nothing pending, a token at the end of a message is only text.
        row("message ending in a token", "jours", "12:00", "Rappel:{:Sleep:}", "", "Rappel:{:Sleep:}",
            "Tous les jours", "");
        // Leading blanks are trimmed from the shown message, as in the first row.
        row("message of a token alone", "25/12/04", "14:30", "       {:Restart:}", "", "{:Restart:}",
            "A une date et a une heure précises", "");
        row("message with an unknown token", "samedis", "00:00", "Rappel:{:Dance:}", "", "Rappel:{:Dance:}",
            "Tous les samedis  ", "");
        // After "Jouer:" the path counts as a file even when it looks like a token, and the blank
        // after the colon is dropped.
        row("media whose path is a token", "Tous", "Start", "Jouer: {:Sleep:}", "xdg-open \"{:Sleep:}\"",
            CRLF + "Lancement de " + CRLF + "{:Sleep:}" + CRLF + "dans :10", "Lancement d'un programme",
            "Timer1");
    }

    void textsOfEveryKind() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(QString, pending);
        QFETCH(QString, shown);
        QFETCH(QString, type);
        QFETCH(QString, countdown);
        PopupFixture f;
        const auto popup = f.open(date, time, message, pending);
        QCOMPARE(popup->messageText(), shown);
        QString displayed = shown;
        QCOMPARE(popup->findChild<QPlainTextEdit*>(QStringLiteral("lblMESSAGE"))->toPlainText(),
                 displayed.replace(CRLF, QStringLiteral("\n")));
        QCOMPARE(labelText(*popup, "lblType"), type);
        // Every popup starts its count at 10, whether or not a timer runs.
        QCOMPARE(popup->countdown(), 10);
        for (const char* name : {"Timer1", "Timer2"}) {
            // Only the timer named by the row runs. Both tick every 600 ms, so ten steps take 6 s.
            QCOMPARE(timer(*popup, name)->isActive(), countdown == QLatin1String(name));
            QCOMPARE(timer(*popup, name)->interval(), 600);
        }
    }

    // A message that holds a token, opened as the scheduler opens a message (nothing pending), performs
    // nothing however long it stays open, and its button only closes it.
    void aMessageHoldingATokenPerformsNothing_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("shut down") << QStringLiteral("Rappel:{:ShutDown:}");
        QTest::newRow("restart") << QStringLiteral("Rappel:{:Restart:}");
        QTest::newRow("suspend") << QStringLiteral("Rappel:{:Sleep:}");
        QTest::newRow("log off") << QStringLiteral("Rappel:{:Disconnect:}");
    }

    void aMessageHoldingATokenPerformsNothing() {
        QFETCH(QString, message);
        PopupFixture f;
        const auto popup = f.open(QStringLiteral("Tous"), QStringLiteral("Start"), message);
        QCOMPARE(popup->mode(), PopupLoad::Mode::Message);
        QVERIFY(!timer(*popup, "Timer1")->isActive());
        QVERIFY(!timer(*popup, "Timer2")->isActive());
        // Twelve steps of each kind go past the tenth, where a countdown acts, so a running
        // countdown would have started something.
        for (int step = 0; step < 12; ++step) {
            popup->fileCountdownStep();
            popup->systemActionStep();
        }
        QVERIFY(f.power.calls.isEmpty());
        QVERIFY(f.fake.desktop.commands.isEmpty());
        QCOMPARE(popup->messageText(), message);
        QPushButton* command1 = button(*popup, "Command1");
        QCOMPARE(command1->text(), QStringLiteral("Ok"));
        QVERIFY(command1->isEnabled());
        // Ok asks for the tray window, never for the program's end.
        QSignalSpy tray(popup.get(), &frmIlvane::trayWindowRequested);
        QSignalSpy end(popup.get(), &frmIlvane::programEndRequested);
        command1->click();
        QCOMPARE(tray.count(), 1);
        QCOMPARE(end.count(), 0);
    }

    void command2FlipsTheStartUpChoice_data() {
        QTest::addColumn<bool>("setBefore");
        QTest::newRow("clear when it opens") << false;
        QTest::newRow("set when it opens") << true;
    }

    void command2FlipsTheStartUpChoice() {
        QFETCH(bool, setBefore);
        PopupFixture f;
        f.state.ShowMainWindowAfterAlerts = setBefore;
        const auto popup = f.open(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonjour"));
        QSignalSpy tray(popup.get(), &frmIlvane::trayWindowRequested);
        const QString show = QStringLiteral("Afficher ILVANE après les messages");
        const QString hide = QStringLiteral("Ne pas afficher ILVANE après les messages");
        QPushButton* command2 = button(*popup, "Command2");
        // Command2's caption names the choice a click will make, the opposite of the current one.
        QCOMPARE(command2->text(), setBefore ? show : hide);
        command2->click();
        QCOMPARE(f.state.ShowMainWindowAfterAlerts, !setBefore);
        QCOMPARE(command2->text(), setBefore ? hide : show);
        command2->click();
        QCOMPARE(f.state.ShowMainWindowAfterAlerts, setBefore);
        QCOMPARE(command2->text(), setBefore ? show : hide);
        QCOMPARE(tray.count(), 0); // it does not close the popup
    }

    void enterPressesOkWhichOnlyCloses() {
        PopupFixture f;
        const auto popup =
            f.open(QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Déjeuner"));
        QSignalSpy tray(popup.get(), &frmIlvane::trayWindowRequested);
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup.get()));
        // Return goes to the message box, not to the button. The default button takes it and
        // closes with Accepted.
        QTest::keyClick(popup->findChild<QPlainTextEdit*>(QStringLiteral("lblMESSAGE")), Qt::Key_Return);
        QVERIFY(!popup->isVisible());
        QCOMPARE(popup->result(), int(QDialog::Accepted));
        QCOMPARE(tray.count(), 1);
        // Closing by Ok leaves PendingLaunch empty.
        QCOMPARE(f.state.PendingLaunch, QString());
    }

    void fileCountdownTimeline_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("command");
        // The pending value may end in a blank. The command run and the file named are trimmed.
        QTest::newRow("program") << QStringLiteral("Lancer:/usr/bin/jeu") << QStringLiteral("/usr/bin/jeu ")
                                 << QStringLiteral("/usr/bin/jeu") << QStringLiteral("/usr/bin/jeu");
        QTest::newRow("media") << QStringLiteral("Jouer:/musique/réveil.mp3")
                               << QStringLiteral("xdg-open \"/musique/réveil.mp3\"")
                               << QStringLiteral("/musique/réveil.mp3")
                               << QStringLiteral("xdg-open \"/musique/réveil.mp3\"");
    }

    void fileCountdownTimeline() {
        QFETCH(QString, message);
        QFETCH(QString, pending);
        QFETCH(QString, file);
        QFETCH(QString, command);
        PopupFixture f;
        const auto popup = f.open(QStringLiteral("25/12/04"), QStringLiteral("14:30"), message, pending);
        // offerCancel() puts Annuler on the first button, as the presenter does for an alert with
        // cancelCaption.
        popup->offerCancel();
        const QString head = CRLF + "Lancement de " + CRLF + file + CRLF;
        // Steps 1 to 9 count from 10 down to 1, each with a blank after the colon.
        for (int left = 9; left >= 1; --left) {
            popup->fileCountdownStep();
            QCOMPARE(popup->messageText(), head + "dans : " + QString::number(left));
            QCOMPARE(popup->countdown(), left);
        }
        QVERIFY(f.fake.desktop.commands.isEmpty());

        // Tenth step, 6 s after it opened: the file starts.
        popup->fileCountdownStep();
        QCOMPARE(popup->messageText(), head + "dans : 0");
        // Exactly one command runs, in a normal window with focus.
        QCOMPARE(f.fake.desktop.commands, QStringList{command});
        QCOMPARE(f.fake.desktop.modes, QList<Desktop::WindowMode>{Desktop::WindowMode::NormalWithFocus});
        // Annuler stays after the start. The report and its OK come only at the next step.
        QCOMPARE(button(*popup, "Command1")->text(), QStringLiteral("Annuler"));
        QVERIFY(timer(*popup, "Timer1")->isActive());

        // Eleventh step: the report.
        popup->fileCountdownStep();
        QCOMPARE(popup->messageText(), CRLF + "Ilvane a lancé le fichier " + CRLF + file);
        QVERIFY(!popup->messageIsFailure());
        QCOMPARE(button(*popup, "Command1")->text(), QStringLiteral("OK"));
        QCOMPARE(f.state.PendingLaunch, QString());
        // After the report the count is -1 and Timer1 stops, so later steps cannot start the file
        // again.
        QCOMPARE(popup->countdown(), -1);
        QVERIFY(!timer(*popup, "Timer1")->isActive());
        QCOMPARE(f.fake.desktop.commands.size(), 1);
    }

    void aFileThatCannotStartIsReportedInRed() {
        PopupFixture f;
        // The runner refuses every command. Its reason becomes the report's last line.
        f.fake.desktop.runner = [](const QString&) {
            return Done(fileRefusal(QStringLiteral("Aucun fichier ou dossier de ce type")));
        };
        const auto popup =
            f.open(QStringLiteral("25/12/04"), QStringLiteral("14:30"),
                   QStringLiteral("Lancer:/usr/bin/absent"), QStringLiteral("/usr/bin/absent"));
        popup->offerCancel();
        for (int step = 1; step <= 10; ++step)
            popup->fileCountdownStep();
        QCOMPARE(popup->messageText(), "Erreur lors du lancement du fichier :" + CRLF + "/usr/bin/absent" +
                                           CRLF + "Aucun fichier ou dossier de ce type");
        const auto text = popup->findChild<QPlainTextEdit*>(QStringLiteral("lblMESSAGE"));
        QCOMPARE(text->palette().color(QPalette::Text), QColor(255, 0, 0));
        QVERIFY(text->font().bold());
        QCOMPARE(button(*popup, "Command1")->text(), QStringLiteral("OK"));
        QCOMPARE(f.state.PendingLaunch, QString());
        // A failed start stops the count at 0, not at -1 as after a success.
        QCOMPARE(popup->countdown(), 0);
        QVERIFY(!timer(*popup, "Timer1")->isActive());
    }

    void cancelBeforeTheStartStartsNothing() {
        PopupFixture f;
        const auto popup = f.open(QStringLiteral("25/12/04"), QStringLiteral("14:30"),
                                  QStringLiteral("Lancer:/usr/bin/jeu"), QStringLiteral("/usr/bin/jeu"));
        popup->offerCancel();
        QSignalSpy tray(popup.get(), &frmIlvane::trayWindowRequested);
        // Nine steps leave the file one step short of its start.
        for (int step = 1; step <= 9; ++step)
            popup->fileCountdownStep();
        // The click under Annuler cancels: PendingLaunch is emptied, the count becomes -1 and
        // Timer1 stops.
        button(*popup, "Command1")->click();
        QCOMPARE(tray.count(), 1);
        QCOMPARE(f.state.PendingLaunch, QString());
        QCOMPARE(popup->countdown(), -1);
        QVERIFY(!timer(*popup, "Timer1")->isActive());
        popup->fileCountdownStep(); // a stray step after the cancel
        QVERIFY(f.fake.desktop.commands.isEmpty());
    }

    // Closing by the frame or with Escape does what the first button does, so that nothing stays pending.
    void closingByTheFrameDoesWhatTheFirstButtonDoes_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close box") << false;
        QTest::newRow("escape") << true;
    }

    void closingByTheFrameDoesWhatTheFirstButtonDoes() {
        QFETCH(bool, escape);
        PopupFixture f;
        const auto popup = f.open(QStringLiteral("25/12/04"), QStringLiteral("14:30"),
                                  QStringLiteral("Lancer:/usr/bin/jeu"), QStringLiteral("/usr/bin/jeu"));
        popup->offerCancel();
        QSignalSpy tray(popup.get(), &frmIlvane::trayWindowRequested);
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup.get()));
        // One step first, so the close comes in the middle of the countdown.
        popup->fileCountdownStep();
        if (escape)
            QTest::keyClick(popup.get(), Qt::Key_Escape);
        else
            popup->close();
        QVERIFY(!popup->isVisible());
        QCOMPARE(tray.count(), 1);
        QCOMPARE(f.state.PendingLaunch, QString());
        QVERIFY(!timer(*popup, "Timer1")->isActive());
        // No later step starts the file once the popup is closed.
        for (int step = 0; step < 12; ++step)
            popup->fileCountdownStep();
        QVERIFY(f.fake.desktop.commands.isEmpty());
    }

    // The popup shows and starts the alert it opened for, whatever the shared values hold meanwhile.
    void keepsItsOwnCopyOfTheAlert() {
        PopupFixture f;
        const auto popup = f.open(QStringLiteral("25/12/04"), QStringLiteral("14:30"),
                                  QStringLiteral("Lancer:/usr/bin/jeu"), QStringLiteral("/usr/bin/jeu"));
        // Shared values changed after opening must not reach the popup.
        f.state.currentRecord = AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("14:30"),
                                                       QStringLiteral("Lancer:/usr/bin/autre"));
        f.state.PendingLaunch = QStringLiteral("/usr/bin/autre");
        for (int step = 1; step <= 11; ++step)
            popup->fileCountdownStep();
        QCOMPARE(f.fake.desktop.commands, QStringList{QStringLiteral("/usr/bin/jeu")});
        QCOMPARE(popup->messageText(), CRLF + "Ilvane a lancé le fichier " + CRLF + "/usr/bin/jeu");
        // alert() returns the popup's own record, still the one it opened with.
        QCOMPARE(popup->alert().MessageField.trimmed(), QStringLiteral("Lancer:/usr/bin/jeu"));
    }

    // The presenter opens the popup for the alert it is handed and sets its buttons as the alert asks,
    // whatever the shared current record holds; the preview shows that record.
    void thePresenterShowsTheAlertItIsHanded() {
        PopupFixture f;
        f.state.currentRecord = AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("09:00"),
                                                       QStringLiteral("Aperçu du skin bleu.drs"));
        AlertPopupPresenter presenter(*f.context);
        QStringList shown;
        // popupShown fires for each popup. The zero-delay timer, owned by the popup, records its
        // alert and first caption, then closes it. shown is full when the calls below return, so
        // those calls wait until their popup is closed.
        connect(&presenter, &AlertPopupPresenter::popupShown, this, [&shown](frmIlvane* popup) {
            QTimer::singleShot(0, popup, [popup, &shown] {
                shown << popup->alert().MessageField.trimmed() + " | " + button(*popup, "Command1")->text();
                popup->clickClose();
            });
        });
        DueAlert alert;
        alert.record = AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("14:30"),
                                              QStringLiteral("Lancer:/usr/bin/jeu"));
        alert.pendingLaunch = QStringLiteral("/usr/bin/jeu");
        alert.cancelCaption = true;
        // PendingLaunch is set as the scheduler sets it before handing the alert over.
        f.state.PendingLaunch = *alert.pendingLaunch;
        presenter.ShowAlertPopup(alert);
        // The preview shows currentRecord. With no cancel caption asked, it keeps Ok.
        presenter.showForCurrentRecord();
        QCOMPARE(shown, (QStringList{QStringLiteral("Lancer:/usr/bin/jeu | Annuler"),
                                     QStringLiteral("Aperçu du skin bleu.drs | Ok")}));
    }

    // The alert after a preparation is shown in the popup prepared for it, loaded with that alert and set
    // as it asks; the one after it, with none prepared, in a popup built at its second.
    void thePresenterShowsTheNextAlertInThePreparedPopup() {
        PopupFixture f;
        AlertPopupPresenter presenter(*f.context);
        QList<frmIlvane*> shownPopups;
        QStringList shown;
        connect(&presenter, &AlertPopupPresenter::popupShown, this, [&](frmIlvane* popup) {
            shownPopups << popup;
            QTimer::singleShot(0, popup, [popup, &shown] {
                shown << popup->alert().MessageField.trimmed() + " | " + button(*popup, "Command1")->text() +
                             " | " + (button(*popup, "Command2")->isHidden() ? "-" : "Command2");
                popup->clickClose();
            });
        });
        // prepareNext() builds one hidden popup and makes a beep ready, counted in beepsPrepared.
        presenter.prepareNext();
        QCOMPARE(f.fake.desktop.beepsPrepared, 1);
        QList<frmIlvane*> hidden;
        // The prepared popup is found among the hidden top-level windows, and exactly one must be
        // there.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto popup = qobject_cast<frmIlvane*>(widget); popup && !popup->isVisible())
                hidden << popup;
        QCOMPARE(hidden.size(), 1);

        DueAlert launch;
        launch.record = AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("14:30"),
                                               QStringLiteral("Lancer:/usr/bin/jeu"));
        launch.pendingLaunch = QStringLiteral("/usr/bin/jeu");
        launch.cancelCaption = true;
        // hideCommand2 hides the second button, recorded as "-".
        launch.hideCommand2 = true;
        f.state.PendingLaunch = *launch.pendingLaunch;
        presenter.ShowAlertPopup(launch);
        DueAlert message;
        message.record = AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("14:30"),
                                                QStringLiteral("Rendez-vous"));
        // The second alert is a plain message, so nothing is pending.
        f.state.PendingLaunch.clear();
        presenter.ShowAlertPopup(message);

        QCOMPARE(shown, (QStringList{QStringLiteral("Lancer:/usr/bin/jeu | Annuler | -"),
                                     QStringLiteral("Rendez-vous | Ok | Command2")}));
        QCOMPARE(shownPopups.size(), 2);
        // The first alert reused the prepared popup. The second, with none prepared, got a popup
        // of its own.
        QCOMPARE(shownPopups.first(), hidden.first());
        // Two beeps, one for each alert shown.
        QCOMPARE(f.fake.desktop.beeps, 2);
        // Once both popups are closed, openCount is 0 again.
        QCOMPARE(frmIlvane::openCount(), 0);
    }

    // "Annuler" cancels only while the caller's caption stands: once a countdown has put its own caption
    // on the first button, a click closes the popup without emptying the command of the next alert.
    void command1CancelsOnlyUnderTheCallersCaption() {
        PopupFixture f;
        const auto popup = f.open(QStringLiteral("Tous"), QStringLiteral("Start"),
                                  QStringLiteral("Lancer:/usr/bin/jeu"), QStringLiteral("/usr/bin/jeu"));
        popup->offerCancel();
        for (int step = 1; step <= 11; ++step)
            popup->fileCountdownStep();
        // After eleven steps the report's OK has replaced the caller's Annuler.
        QCOMPARE(button(*popup, "Command1")->text(), QStringLiteral("OK"));
        // A later alert's command, put there meanwhile, must survive the click.
        f.state.PendingLaunch = QStringLiteral("/usr/bin/suivant");
        popup->clickClose();
        QCOMPARE(f.state.PendingLaunch, QStringLiteral("/usr/bin/suivant"));
    }

    void systemActionTimeline_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("request");
        QTest::newRow("shut down") << "{:ShutDown:}"
                                   << "Arrêt de l'ordinateur"
                                   << "PowerOff";
        QTest::newRow("restart") << "{:Restart:}"
                                 << "Redemarrage de l'ordinateur"
                                 << "Reboot";
        QTest::newRow("log off") << "{:Disconnect:}"
                                 << "Déconnexion de l'utilisateur"
                                 << "LogOff";
        QTest::newRow("suspend") << "{:Sleep:}"
                                 << "Mise en veille du systeme"
                                 << "Suspend";
    }

    void systemActionTimeline() {
        QFETCH(QString, token);
        QFETCH(QString, name);
        QFETCH(QString, request);
        PopupFixture f;
        // Suspend is the one action after which the program keeps running and shows a report.
        const bool suspend = request == QLatin1String("Suspend");
        const auto popup = f.open(QStringLiteral("Tous"), QStringLiteral("Start"), "Lancer:" + token, token);
        popup->offerCancel();
        QSignalSpy end(popup.get(), &frmIlvane::programEndRequested);
        QPushButton* command1 = button(*popup, "Command1");
        // Nine steps count 9 to 1 in seconds, and the button can still cancel all the while.
        for (int left = 9; left >= 1; --left) {
            popup->systemActionStep();
            QCOMPARE(popup->messageText(), name + CRLF + "dans : " + QString::number(left) + " secondes");
            QVERIFY(command1->isEnabled());
        }
        QVERIFY(f.power.calls.isEmpty());

        // At the tenth step the button can no longer cancel, and a suspend is reported before it happens.
        bool enabledDuringCall = true;
        QString shownDuringCall;
        // duringCall runs inside the power request, capturing the popup as it is at the moment of
        // the call.
        f.power.duringCall = [&] {
            enabledDuringCall = command1->isEnabled();
            shownDuringCall = popup->messageText();
        };
        // The clock moves to 08:05:12, so the suspend report's time is taken at the request, not
        // at the opening at 08:05:06.
        f.fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 5, 12)));
        popup->systemActionStep();
        QCOMPARE(f.power.calls, QStringList{request});
        QVERIFY(!timer(*popup, "Timer2")->isActive());
        // A suspend reports before the request, re-enables Ok, clears PendingLaunch and never asks
        // for the program's end.
        if (suspend) {
            const QString report = QStringLiteral("Ilvane a mis en veille le système à 08:05:12");
            QCOMPARE(shownDuringCall, report);
            QCOMPARE(popup->messageText(), report);
            QVERIFY(command1->isEnabled());
            QCOMPARE(command1->text(), QStringLiteral("Ok"));
            QCOMPARE(f.state.PendingLaunch, QString());
            QCOMPARE(end.count(), 0);
        } else {
            QVERIFY(!enabledDuringCall);
            QCOMPARE(shownDuringCall, name + CRLF + "dans : 0 secondes");
            QCOMPARE(end.count(), 1);
        }
    }

    // A request the system refuses is reported in red with its reason; the program stays, and "Ok" closes
    // the popup as after any report.
    void aRefusedSystemActionIsReported_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("report");
        // The refusal's reason becomes the report's second line.
        const QString reason = QStringLiteral("Access denied");
        QTest::newRow("shut down") << "{:ShutDown:}"
                                   << "PowerOff"
                                   << "Le système a refusé l'arrêt de l'ordinateur :" + CRLF + reason;
        QTest::newRow("restart") << "{:Restart:}"
                                 << "Reboot"
                                 << "Le système a refusé le redémarrage de l'ordinateur :" + CRLF + reason;
        QTest::newRow("log off") << "{:Disconnect:}"
                                 << "LogOff"
                                 << "Le système a refusé la déconnexion de l'utilisateur :" + CRLF + reason;
        // The refused suspend speaks of the computer, though its countdown names the system.
        QTest::newRow("suspend") << "{:Sleep:}"
                                 << "Suspend"
                                 << "Le système a refusé la mise en veille de l'ordinateur :" + CRLF + reason;
    }

    void aRefusedSystemActionIsReported() {
        QFETCH(QString, token);
        QFETCH(QString, request);
        QFETCH(QString, report);
        PopupFixture f;
        f.power.failure = QStringLiteral("Access denied");
        const auto popup = f.open(QStringLiteral("Tous"), QStringLiteral("Start"), "Lancer:" + token, token);
        popup->offerCancel();
        QSignalSpy end(popup.get(), &frmIlvane::programEndRequested);
        QSignalSpy tray(popup.get(), &frmIlvane::trayWindowRequested);
        // The tenth step reaches the request, which the fixture refuses.
        for (int step = 1; step <= 10; ++step)
            popup->systemActionStep();

        QCOMPARE(f.power.calls, QStringList{request});
        QCOMPARE(end.count(), 0);
        QCOMPARE(popup->messageText(), report);
        QVERIFY(popup->messageIsFailure());
        const auto text = popup->findChild<QPlainTextEdit*>(QStringLiteral("lblMESSAGE"));
        QCOMPARE(text->palette().color(QPalette::Text), QColor(255, 0, 0));
        QVERIFY(text->font().bold());
        QVERIFY(!timer(*popup, "Timer2")->isActive());
        QCOMPARE(f.state.PendingLaunch, QString());
        QPushButton* command1 = button(*popup, "Command1");
        QVERIFY(command1->isEnabled());
        QCOMPARE(command1->text(), QStringLiteral("Ok"));

        popup->systemActionStep(); // a stray step: nothing is asked again
        QCOMPARE(f.power.calls.size(), 1);
        // Ok after a report only closes: the tray is asked for, the program's end never is.
        command1->click();
        QCOMPARE(tray.count(), 1);
        QCOMPARE(end.count(), 0);
    }

    void cancelDuringASystemActionPerformsNothing() {
        PopupFixture f;
        const auto popup = f.open(QStringLiteral("Tous"), QStringLiteral("Start"),
                                  QStringLiteral("Lancer:{:ShutDown:}"), QStringLiteral("{:ShutDown:}"));
        popup->offerCancel();
        QSignalSpy end(popup.get(), &frmIlvane::programEndRequested);
        // Nine steps then a click: the shut-down is dropped before its request.
        for (int step = 1; step <= 9; ++step)
            popup->systemActionStep();
        button(*popup, "Command1")->click();
        QVERIFY(!timer(*popup, "Timer2")->isActive());
        QCOMPARE(f.state.PendingLaunch, QString());
        popup->systemActionStep(); // a stray step after the cancel
        QVERIFY(f.power.calls.isEmpty());
        QCOMPARE(end.count(), 0);
    }

    void skins_data() {
        QTest::addColumn<QString>("setting");  // empty: no setting
        QTest::addColumn<QString>("fileName"); // under the program's folder; empty: none
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<int>>("fields"); // the colour of each field, -1 where the design stays

        // One number for each field. Through fromSkinNumber, 255 is red, 65280 green, 16711680
        // blue and 0 black.
        const QList<int> seven{255, 65280, 16711680, 12632256, 8421504, 16777215, 0};
        QTest::newRow("seven fields")
            << "bleu.drs"
            << "skin/bleu.drs" << QByteArray("255,65280,16711680,12632256,8421504,16777215,0") << seven;
        // Quotes, CR LF and LF, blanks and tabs around values are all dropped, and line ends
        // separate fields as commas do.
        QTest::newRow("line ends, quotes, leading blanks")
            << "bleu.drs"
            << "skin/bleu.drs"
            << QByteArray("\"255\"\r\n  65280,\t16711680\r\n\"12632256\" \r\n8421504\n16777215\r\n0\r\n")
            << seven;
        // Five fields colour only the first five. The last two keep the design.
        QTest::newRow("five fields") << "court.drs"
                                     << "skin/court.drs"
                                     << QByteArray("255,65280,16711680,12632256,8421504\r\n")
                                     << QList<int>{255, 65280, 16711680, 12632256, 8421504, -1, -1};
        // Each field that is no colour is skipped alone: a word, an &H value, a negative, or
        // 16777216, past three bytes. The fields around it still apply.
        QTest::newRow("fields that are no colour")
            << "faux.drs"
            << "skin/faux.drs" << QByteArray("255,rouge,16711680,&HFF00,8421504,-5,16777216")
            << QList<int>{255, -1, 16711680, -1, 8421504, -1, -1};
        // Numbers past the range of a 32-bit int, 4294967295 and 2147483648 included, are ignored.
        // So is any value with a sign, even -0 and +255.
        QTest::newRow("numbers beyond any integer")
            << "faux.drs"
            << "skin/faux.drs"
            << QByteArray("99999999999999999999,255,-99999999999999999999,4294967295,2147483648,-0,+255")
            << QList<int>{-1, 255, -1, -1, -1, -1, -1};
        // An empty field, an empty quoted one or a blank still takes its place. The seventh value,
        // 0, still reaches field 7.
        QTest::newRow("empty fields between")
            << "trous.drs"
            << "skin/trous.drs" << QByteArray("255,,16711680,\"\",8421504, ,0\r\n")
            << QList<int>{255, -1, 16711680, -1, 8421504, -1, 0};
        // Leading zeros are allowed: 0000000000255 is 255 and 000 is black.
        QTest::newRow("leading zeros") << "zeros.drs"
                                       << "skin/zeros.drs" << QByteArray("0000000000255,000,0016777215")
                                       << QList<int>{255, 0, 16777215, -1, -1, -1, -1};
        // An empty file and unreadable bytes leave every field at its design.
        QTest::newRow("empty file") << "vide.drs"
                                    << "skin/vide.drs" << QByteArray() << QList<int>(7, -1);
        QTest::newRow("binary junk") << "binaire.drs"
                                     << "skin/binaire.drs"
                                     << QByteArray("\x00\xff\x01,\x80\x1b[31m\r\n\x00", 13)
                                     << QList<int>(7, -1);
        // A setting that names no file changes nothing.
        QTest::newRow("missing file") << "absent.drs"
                                      << "" << QByteArray() << QList<int>(7, -1);
        // A file is not read when no setting names it.
        QTest::newRow("no setting") << ""
                                    << "skin/bleu.drs" << QByteArray("255,255,255,255,255,255,255")
                                    << QList<int>(7, -1);
        // Names that lead out of the skin folder or into a folder below it are refused. So is a
        // name that merely starts with two dots.
        QTest::newRow("outside the skin folder")
            << "../dehors.drs"
            << "dehors.drs" << QByteArray("255,255,255,255,255,255,255") << QList<int>(7, -1);
        QTest::newRow("two dots in the name")
            << "..bleu.drs"
            << "skin/..bleu.drs" << QByteArray("255,255,255,255,255,255,255") << QList<int>(7, -1);
        QTest::newRow("in a folder below")
            << "sous/dedans.drs"
            << "skin/sous/dedans.drs" << QByteArray("255,255,255,255,255,255,255") << QList<int>(7, -1);
    }

    void skins() {
        QFETCH(QString, setting);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QList<int>, fields);
        PopupFixture f;
        // The design colours come from a popup opened before any skin exists.
        const QList<QColor> design =
            skinnable(*f.open(QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Sans skin")));
        if (!fileName.isEmpty()) {
            // The folder is made first, since some rows put the file where no folder exists yet.
            QDir().mkpath(QFileInfo(f.state.AppFolder + fileName).absolutePath());
            QFile file(f.state.AppFolder + fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        if (!setting.isEmpty())
            QVERIFY(f.fake.settings.write(IlvaneSettings::SkinPath, setting));

        const QList<QColor> skinned =
            skinnable(*f.open(QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Avec skin")));
        for (int i = 0; i < skinned.size(); ++i) {
            // FieldOf maps each entry to its field. Entry 4, the frame border, maps to field 3, so
            // it reads fields.at(2).
            const int field = fields.at(FieldOf[i] - 1);
            const QColor expected = field < 0 ? design.at(i) : fromSkinNumber(field);
            // QVERIFY2 names the entry and field that differ instead of comparing whole lists.
            QVERIFY2(skinned.at(i) == expected,
                     qPrintable(QStringLiteral("entry %1 (field %2): %3 instead of %4")
                                    .arg(i)
                                    .arg(FieldOf[i])
                                    .arg(skinned.at(i).name(), expected.name())));
        }
    }

    // A skin name that leads to no ordinary file: the popup opens at once, in its designed colours.
    void skinsThatAreNoFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("named pipe") << QStringLiteral("pipe");
        QTest::newRow("endless device") << QStringLiteral("device");
    }
    void skinsThatAreNoFiles() {
        QFETCH(QString, kind);
        PopupFixture f;
        const QList<QColor> design =
            skinnable(*f.open(QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Sans skin")));
        // Each kind puts something other than a regular file at the skin path: a folder, a FIFO
        // whose opening for reading would wait for a writer, or a link to /dev/zero, which never
        // ends.
        const QByteArray path = QFile::encodeName(f.state.skinFolder() + QStringLiteral("bleu.drs"));
        if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(QFile::decodeName(path)));
        else if (kind == QStringLiteral("pipe"))
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        else
            QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
        QVERIFY(f.fake.settings.write(IlvaneSettings::SkinPath, QStringLiteral("bleu.drs")));
        // Equal to the design: no colour is taken from any of them.
        QCOMPARE(skinnable(*f.open(QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Avec"))),
                 design);
    }
};

QTEST_MAIN(TestFrmIlvane)
#include "tst_frmilvane.moc"
