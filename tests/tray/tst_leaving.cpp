/*
 * Checks the ways of leaving the main window: the quit button, the tray menu's "Quitter" entry and
 * the close box, plus the button that only hides the window. A MainWindowTest fixture supplies the
 * fake platform, clock, dialogs, desktop and tray icon. Profiles are written before start(), which
 * creates the window, spies on programEndRequested, shows the window and starts up, so every end
 * request is counted. Only the quit button asks a question, and only when an alert is still to
 * come today. Other tests check the repaint command run for one system family and the reason that
 * comes with each end.
 */
#include "mainwindow/frmprincipal.h"
#include "platform/fake/fakeplatform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"
#include "store/profilefile.h"
#include "support/mainwindowtest.h"
#include "tray/fake/faketrayicon.h"
#include "tray/frmsmall.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Today's alerts, the quit button and its question, the close box, the tray's "Quitter" and the button
// that only hides the window.
class TestLeaving : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowTest> t;

    // Created in start() only after the window exists, because the spy needs its sender.
    std::unique_ptr<QSignalSpy> ended;

    void start() {
        t->createWindow();
        ended = std::make_unique<QSignalSpy>(t->window.get(), &frmPrincipal::programEndRequested);
        t->window->show();
        t->startUp();
    }
    QPushButton* button(const QString& name) const { return t->window->findChild<QPushButton*>(name); }
    void clickQuit() { QTest::mouseClick(button(QStringLiteral("cmdEND")), Qt::LeftButton); }
    // Builds an alert row dated on the fake clock's day, at the given time.
    static AlertRow todayAt(const QString& time) {
        return {QStringLiteral("25/12/04"), time, QStringLiteral("Rendez-vous")};
    }

    // 0: the quit button, 1: the tray menu's "Quitter", 2: the close box.
    void leaveBy(int way) {
        if (way == 0)
            clickQuit();
        else if (way == 1)
            t->chooseInTray(QStringLiteral("Quitter"));
        else
            t->window->close();
    }

private slots:
    void init() {
        t = std::make_unique<MainWindowTest>();
        t->useFakeTray();
        // Every test starts from the same fake time, set before any window exists.
        t->fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(14, 30, 10)));
    }
    void cleanup() {
        ended.reset();
        t.reset();
    }

    // Only an alert dated today at a later minute than the present one is still to come (it is 14:30:10).
    void onlyAlertsStillToComeTodayMakeQuittingAsk_data() {
        QTest::addColumn<QList<AlertRow>>("alerts");
        QTest::addColumn<bool>("asks");
        // The rows keyed by "Tous" with "Start", by "jours", or by the next day's date never count
        // as still to come today.
        const AlertRow start{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonjour")};
        const AlertRow daily{QStringLiteral("jours"), QStringLiteral("18:00"), QStringLiteral("Soir")};
        const AlertRow tomorrow{QStringLiteral("26/12/04"), QStringLiteral("18:00"),
                                QStringLiteral("Demain")};
        QTest::newRow("earlier and this minute")
            << QList<AlertRow>{todayAt(QStringLiteral("09:00")), todayAt(QStringLiteral("14:30")), start}
            << false;
        QTest::newRow("daily and tomorrow") << QList<AlertRow>{daily, tomorrow} << false;
        // 14:31 is the first minute after 14:30:10, so this row alone makes the quit ask.
        QTest::newRow("the next minute")
            << QList<AlertRow>{todayAt(QStringLiteral("09:00")), todayAt(QStringLiteral("14:31")), start}
            << true;
    }
    void onlyAlertsStillToComeTodayMakeQuittingAsk() {
        QFETCH(QList<AlertRow>, alerts);
        QFETCH(bool, asks);
        t->writeProfile(alerts);
        start();
        // A No answer is queued in either case. When no question comes, the answer is simply never
        // used and the end request goes out straight away.
        t->fake.dialogs.answers.push_back(Dialogs::Answer::No);
        clickQuit();
        // The asks column decides both outcomes together: either one message and no end, or no
        // message and one end.
        QCOMPARE(t->fake.dialogs.messages.size(), asks ? 1 : 0);
        QCOMPARE(ended->size(), asks ? 0 : 1);
    }

    void quittingWithAlertsStillToComeAsks_data() {
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("yes") << Dialogs::Answer::Yes << true;
        QTest::newRow("no") << Dialogs::Answer::No << false;
    }
    void quittingWithAlertsStillToComeAsks() {
        QFETCH(Dialogs::Answer, answer);
        QFETCH(bool, leaves);
        t->writeProfile({todayAt(QStringLiteral("18:00"))});
        start();
        // The window is shown first, so that after a No it can be checked to be still visible.
        t->window->showMainWindow();
        t->fake.dialogs.answers.push_back(answer);

        clickQuit();

        QCOMPARE(t->fake.dialogs.messages.size(), 1);
        const Dialogs::Message& question = t->fake.dialogs.messages.first();
        QCOMPARE(
            question.text,
            QStringLiteral("Il y a des ilvanes prévues pour aujourd'hui.\r\nVoulez-vous vraiment quitter ?"));
        QCOMPARE(question.title, QStringLiteral("Dorvak  -   Ilvane"));
        QCOMPARE(question.icon, Dialogs::Icon::Information);
        QCOMPARE(question.buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(ended->size(), leaves ? 1 : 0);
        // Leaving hides the tray icon and unloads the tray window, while refusing keeps both.
        QCOMPARE(t->icon->shown, !leaves);
        QCOMPARE(t->window->trayWindow().isLoaded(), !leaves);
        if (!leaves)
            QVERIFY(t->window->isVisible());
    }

    void theListIsBuiltAfreshAtEveryQuit() {
        t->writeProfile({todayAt(QStringLiteral("15:00"))});
        start();
        // The alert's minute has come and gone since the start: nothing left to warn about.
        t->fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(15, 0, 5)));
        // The alert list is read with the clock as it stands at the quit, not as it stood at the
        // start.
        clickQuit();
        QVERIFY(t->fake.dialogs.messages.isEmpty());
        QCOMPARE(ended->size(), 1);
    }

    void nothingPlannedLeavesWithoutAsking() {
        // Neither the earlier alert of today nor the rows keyed by a weekday or by every day lead
        // to a question.
        t->writeProfile({todayAt(QStringLiteral("09:00")),
                         {QStringLiteral("samedis"), QStringLiteral("18:00"), QStringLiteral("Hebdomadaire")},
                         {QStringLiteral("jours"), QStringLiteral("18:00"), QStringLiteral("Quotidien")}});
        start();
        clickQuit();
        QVERIFY(t->fake.dialogs.messages.isEmpty());
        QCOMPARE(ended->size(), 1);
        // A quit with no question also takes the tray icon away.
        QVERIFY(!t->icon->shown);
    }

    void theCloseBoxAndTheTrayNeverAsk_data() {
        QTest::addColumn<bool>("fromTray");
        QTest::newRow("close box") << false;
        QTest::newRow("tray menu") << true;
    }
    void theCloseBoxAndTheTrayNeverAsk() {
        QFETCH(bool, fromTray);
        t->writeProfile({todayAt(QStringLiteral("18:00"))});
        start();
        if (fromTray) {
            t->chooseInTray(QStringLiteral("Quitter"));
        } else {
            t->window->showMainWindow();
            // close() returns true here: the close box ends the program instead of hiding it in
            // the tray.
            QVERIFY(t->window->close());
        }
        QVERIFY(t->fake.dialogs.messages.isEmpty());
        QCOMPARE(ended->size(), 1);
        QVERIFY(!t->icon->shown);
    }

    void theScreenIsRepaintedOnlyWhereTheSystemNeedsIt_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("way"); // 0 quit button, 1 tray menu, 2 close box
        QTest::addColumn<bool>("repainted");
        // An empty family gives the data row the name "Linux".
        for (const QString& family : {QStringLiteral("9x"), QStringLiteral("NT"), QString()}) {
            const QByteArray name = family.isEmpty() ? QByteArray("Linux") : family.toLatin1();
            // Only the 9x family repaints, and only when leaving by the quit button or the tray
            // menu. The close box never repaints.
            QTest::newRow(name + ", quit button") << family << 0 << (family == QStringLiteral("9x"));
            QTest::newRow(name + ", tray menu") << family << 1 << (family == QStringLiteral("9x"));
            QTest::newRow(name + ", close box") << family << 2 << false;
        }
    }
    void theScreenIsRepaintedOnlyWhereTheSystemNeedsIt() {
        QFETCH(QString, family);
        QFETCH(int, way);
        QFETCH(bool, repainted);
        start();
        // The family is asked again when leaving.
        t->fake.system.family = family;
        leaveBy(way);
        QCOMPARE(ended->size(), 1);
        if (repainted) {
            // The repaint is a single command line run through the fake desktop, started minimised
            // with focus.
            QCOMPARE(t->fake.desktop.commands,
                     QStringList{QStringLiteral("C:\\windows\\rundll32.exe user,repaintscreen")});
            QCOMPARE(t->fake.desktop.modes.first(), Desktop::WindowMode::MinimisedWithFocus);
        } else {
            QVERIFY(t->fake.desktop.commands.isEmpty());
        }
    }

    // The end of the program says which way it was left (the line on standard error).
    void eachWayOfLeavingGivesItsReason_data() {
        QTest::addColumn<int>("way"); // 0 quit button, 1 tray menu, 2 close box
        QTest::addColumn<QString>("reason");
        QTest::newRow("quit button") << 0 << QStringLiteral("\"Quitter\" de la fenêtre principale");
        QTest::newRow("tray menu") << 1 << QStringLiteral("\"Quitter\" du menu de l'icône");
        QTest::newRow("close box") << 2 << QStringLiteral("fermeture de la fenêtre principale");
    }
    void eachWayOfLeavingGivesItsReason() {
        QFETCH(int, way);
        QFETCH(QString, reason);
        start();
        leaveBy(way);
        QCOMPARE(ended->size(), 1);
        // The reason is the first argument of the first programEndRequested emission, and it only
        // needs to contain the expected words.
        const QString given = ended->first().first().toString();
        QVERIFY2(given.contains(reason), qPrintable(given));
    }

    void theRepaintCommandFailingDoesNotStopTheEnd() {
        start();
        t->fake.system.family = QStringLiteral("9x");
        // Every command the fake desktop runs now fails with a file refusal.
        t->fake.desktop.runner = [](const QString&) {
            return Done(fileRefusal(QStringLiteral("No such file or directory")));
        };
        clickQuit();
        QCOMPARE(ended->size(), 1);
        // The failed repaint shows no dialog, and the end is still requested.
        QVERIFY(t->fake.dialogs.messages.isEmpty());
    }

    void closingTheWindowPutsTheProgramInTheTray() {
        // A stored profile whose file is missing keeps the window on screen, and no icon is added.
        t->fake.settings.write(IlvaneSettings::ProfilPath, QStringLiteral("bureau.dvk"));
        start();
        QVERIFY(t->window->isVisible());
        QVERIFY(!t->icon->shown);

        // cmdClose hides the window and shows the tray icon, without asking for the end.
        QTest::mouseClick(button(QStringLiteral("cmdClose")), Qt::LeftButton);

        QVERIFY(!t->window->isVisible());
        QVERIFY(t->icon->shown);
        QCOMPARE(ended->size(), 0);
        QCOMPARE(button(QStringLiteral("cmdClose"))->text(), QStringLiteral("&Fermer la fenêtre"));
        QCOMPARE(button(QStringLiteral("cmdClose"))->toolTip(),
                 QStringLiteral(" Reduit cette fenêtre et place une icone à côté de l'heure "));
        QCOMPARE(button(QStringLiteral("cmdEND"))->toolTip(), QStringLiteral(" Quitter le programme "));
    }
};

QTEST_MAIN(TestLeaving)
#include "tst_leaving.moc"
