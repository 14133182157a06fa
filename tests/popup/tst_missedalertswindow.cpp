/*
 * Checks that, at start-up, the main window gathers into one MissedAlertsWindow the alerts that
 * fell due between the previous run's last recorded second and now, without carrying any of them
 * out. init puts a fresh MainWindowTest on a clock set to 25 December 2004 at 08:00 and names the
 * profile to load. The test then writes that profile, stores the previous run's last second, and
 * creates and starts the window.
 */
#include "mainwindow/frmprincipal.h"
#include "platform/fake/fakeplatform.h"
#include "popup/missedalertswindow.h"
#include "scheduler/wallclockreadings.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"
#include "store/profilefile.h"
#include "support/mainwindowtest.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// The main window lists at its start what fell due since its previous run ended, in one window.
class TestMissedAlertsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowTest> t;

private slots:
    void init() {
        t = std::make_unique<MainWindowTest>();
        t->fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 0)));
        IlvaneSettings settings(t->fake.settings);
        settings.setProfil(QStringLiteral("Marie.dvk"));
    }

    void cleanup() { t.reset(); }

    void theStartListsTheNightOnceAndStartsNothing() {
        t->writeProfile(
            {{QStringLiteral("jours"), QStringLiteral("07:00"), QStringLiteral("Réveil")},
             {QStringLiteral("25/12/04"), QStringLiteral("07:30"), QStringLiteral("Lancer:/usr/bin/jeu")},
             {QStringLiteral("jours"), QStringLiteral("09:00"), QStringLiteral("Plus tard")}});
        IlvaneSettings(t->fake.settings)
            .setDerniereSeconde(WallClockReadings::reading(QDate(2004, 12, 24), QTime(20, 0)));
        t->createWindow();
        t->startUp();

        QTRY_VERIFY(t->window->missedAlertsWindow());
        MissedAlertsWindow* missed = t->window->missedAlertsWindow();
        QTRY_VERIFY(missed->isVisible());
        QCOMPARE(missed->windowTitle(), QStringLiteral("Ilvanes manquées"));
        QTreeWidget* list = missed->list();
        QCOMPARE(list->topLevelItemCount(), 2);
        const QStringList first{QStringLiteral("25/12/04"), QStringLiteral("07:00"),
                                QStringLiteral("Message"), QStringLiteral("Réveil")};
        const QStringList second{QStringLiteral("25/12/04"), QStringLiteral("07:30"),
                                 QStringLiteral("Programme"), QStringLiteral("/usr/bin/jeu")};
        // Rows come in due order. The third column names the kind, Message or Programme, and the
        // fourth shows the message with its Lancer: prefix removed.
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(list->topLevelItem(0)->text(column), first[column]);
            QCOMPARE(list->topLevelItem(1)->text(column), second[column]);
        }
        // Listing a missed program must not start it: the desktop received no command.
        QVERIFY(t->fake.desktop.commands.isEmpty());
        // The run keeps what it evaluated, so that the next start does not list the night again: written
        // once the program is back in its event loop.
        QTRY_COMPARE(IlvaneSettings(t->fake.settings).derniereSeconde().value_or(QDateTime()),
                     WallClockReadings::reading(QDate(2004, 12, 25), QTime(8, 0)));

        // Clicking Ok must close the window, after which the main window no longer holds it.
        QCOMPARE(missed->okButton()->text(), QStringLiteral("Ok"));
        missed->okButton()->click();
        QTRY_VERIFY(!t->window->missedAlertsWindow());
    }
};

QTEST_MAIN(TestMissedAlertsWindow)
#include "tst_missedalertswindow.moc"
