/*
 * Tests the main window's alert list on a profile in a temporary folder, through a fake platform
 * whose clock starts on 25 December 2004 at 08:00. Each test begins with init, which rebuilds the
 * folder, the fake, the state and the context and writes a two-row profile. start then builds
 * frmPrincipal, arranges for every start popup to close itself, and runs the start-up on that
 * folder. The tests check the rows listed at start and after a refresh, the list's tooltip, the
 * caption and clock labels, and what a reload does when the profile is missing or cannot be read.
 */
#include "editor/frmprincipal.h"
#include "platform/fake/fakeplatform.h"
#include "popup/alertpopuppresenter.h"
#include "popup/frmilvane.h"
#include "store/alertlistframe.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

class TestAlertList : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Remade in each init; window is built on context, which refers to fake's platform and to
    // state, and cleanup drops the window.
    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<frmPrincipal> window;

    // A new ProfileFile on Marie.dvk in the temporary folder, each time on the present fake's
    // files.
    ProfileFile profile() { return ProfileFile(fake->files, dir.filePath(QStringLiteral("Marie.dvk"))); }

    void start() {
        window = std::make_unique<frmPrincipal>(*context);
        // The start alerts' popups are closed as soon as they show.
        connect(&window->alertPopups(), &AlertPopupPresenter::popupShown, window.get(),
                [](frmIlvane* popup) { QTimer::singleShot(0, popup, &frmIlvane::Command1_Click); });
        window->runStartup({dir.path(), QStringLiteral("/usr/lib/ilvane"), QStringLiteral("5.2.1")});
    }

    // Rows read back from the window's list model.
    QList<AlertRow> listed() const { return window->alertList().rows(); }

private slots:
    void init() {
        // Emptying and remaking the folder leaves only the profile written below for each test.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        fake = std::make_unique<FakePlatform>();
        // At 08:00 the 14:30 alert is still to come today.
        fake->clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 0)));
        state = std::make_unique<AppState>();
        context = std::make_unique<AppContext>(AppContext{fake->platform, *state});
        // The message keeps blanks on both sides in the file.
        profile().RewriteProfileFromList({
            {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("  Bonne journée ")},
            {QStringLiteral("25/12/04"), QStringLiteral("14:30"), QStringLiteral("Rendez-vous")},
        });
    }
    void cleanup() { window.reset(); }

    void rowsAtStartAndAfterARefresh() {
        start();
        // At start the blanks around the message are gone and the dates carry no padding.
        QCOMPARE(listed(), (QList<AlertRow>{
                               {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonne journée")},
                               {QStringLiteral("25/12/04"), QStringLiteral("14:30"), QStringLiteral("Rendez-vous")},
                           }));

        // Another program changes the file; "Actualiser" shows what it holds now, dates as stored.
        profile().RewriteProfileFromList({
            {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonne journée")},
            {QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Déjeuner")},
        });
        auto* refresh = window->findChild<QPushButton*>(QStringLiteral("CmdActualiser"));
        QVERIFY(refresh);
        QCOMPARE(refresh->text(), QStringLiteral("&Actualiser"));
        refresh->click();
        // After the refresh each date comes padded to nine characters as stored, e.g. "Tous" plus
        // five blanks, while the message is still trimmed.
        QCOMPARE(listed(), (QList<AlertRow>{
                               {QStringLiteral("Tous     "), QStringLiteral("Start"), QStringLiteral("Bonne journée")},
                               {QStringLiteral("jours    "), QStringLiteral("12:00"), QStringLiteral("Déjeuner")},
                           }));
    }

    void theTooltipNamesTheSelectedRow() {
        start();
        AlertListFrame* frame = window->alertListFrame();
        auto* list = window->findChild<QTreeView*>(QStringLiteral("ListView1"));
        QVERIFY(list);
        // With no row selected the tooltip stays empty.
        frame->refreshTooltip(); // no selection: unchanged
        QCOMPARE(list->toolTip(), QString());
        frame->selectRow(1);
        frame->refreshTooltip();
        // The tooltip joins date, time and message with " | ".
        QCOMPARE(list->toolTip(), QStringLiteral("25/12/04 | 14:30 | Rendez-vous"));
        window->ReloadAlertList();
        frame->selectRow(0);
        frame->refreshTooltip();
        // After the reload the tooltip still shows the date with no trailing blanks.
        QCOMPARE(list->toolTip(), QStringLiteral("Tous | Start | Bonne journée"));
    }

    void captionAndClockLabels() {
        start();
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Dorvak   -     Ilvane Premium.      |  Samedi 25 Décembre 2004  |  Marie.dvk"));
        // Moving the clock to one second past midnight changes both labels; they are read only
        // after refreshClockLabels.
        fake->clock.set(QDateTime(QDate(2004, 12, 26), QTime(0, 0, 1)));
        window->refreshClockLabels();
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("00:00:01"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("26/12/04"));
    }

    void aRefreshOfAMissingProfileCreatesItEmpty() {
        start();
        // The reload then looks for this name in the same folder.
        state->ProfileFileName = QStringLiteral("nouveau.dvk");
        window->ReloadAlertList();
        QVERIFY(listed().isEmpty());
        QVERIFY(fake->files.exists(dir.filePath(QStringLiteral("nouveau.dvk"))));
        // A missing profile is created empty with no message at all.
        QVERIFY(fake->dialogs.messages.isEmpty());
    }

    void aRefreshThatCannotReadSaysSo() {
        start();
        state->ProfileFileName = QStringLiteral("dossier.dvk");
        // A folder with the profile's name makes the read fail; the error dialog, titled Erreur,
        // carries the system's text.
        QDir().mkpath(dir.filePath(QStringLiteral("dossier.dvk")));
        window->ReloadAlertList();
        QVERIFY(listed().isEmpty());
        QCOMPARE(fake->dialogs.messages.size(), 1);
        QCOMPARE(fake->dialogs.messages[0].title, QStringLiteral("Erreur"));
        QVERIFY(fake->dialogs.messages[0].text.contains(QStringLiteral("Is a directory")));
    }
};

QTEST_MAIN(TestAlertList)
#include "tst_alertlist.moc"
