/*
 * Checks the main window's alert list against a profile written before the window starts. It
 * covers the rows shown at start-up and after the refresh button, the tooltip of the selected row,
 * the caption and clock labels driven by the faked clock, and reloads of a missing or unreadable
 * profile. Each test gets a fresh MainWindowTest bed from init, which also stores two rows, and
 * then calls start to create and start the window; cleanup resets the window before the bed.
 */
#include "editor/alertlistframe.h"
#include "mainwindow/frmprincipal.h"
#include "support/mainwindowtest.h"
#include "support/profilewrites.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

class TestAlertList : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowTest> bed;

    // The profile the bed currently points at; ProfileWrites puts rows into it without going
    // through the window.
    ProfileFile profile() { return bed->activeProfile(); }

    // Must come after init has stored its rows, so that the start-up read finds them.
    void start() {
        bed->createWindow();
        bed->startUp();
        // The list's controls, as the user meets them once the window is opened.
        bed->window->buildControls();
    }

    // The rows the list model holds now, compared as whole lists so that both order and text must
    // match.
    QList<AlertRow> listed() const { return bed->window->alertList().rows(); }

private slots:
    void init() {
        bed = std::make_unique<MainWindowTest>();
        // Fixes the faked clock so that the caption and the clock labels can be compared with
        // fixed text.
        bed->fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 0)));
        const QList<AlertRow> stored{
            {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("  Bonne journée ")},
            {QStringLiteral("25/12/04"), QStringLiteral("14:30"), QStringLiteral("Rendez-vous")},
        };
        // The first message has blanks on both sides; the start-up read is expected to trim them.
        QVERIFY(ProfileWrites::rows(profile(), stored));
    }
    void cleanup() {
        bed->window.reset();
        bed.reset();
    }

    void rowsAtStartAndAfterARefresh() {
        start();
        QCOMPARE(listed(),
                 (QList<AlertRow>{
                     {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonne journée")},
                     {QStringLiteral("25/12/04"), QStringLiteral("14:30"), QStringLiteral("Rendez-vous")},
                 }));

        // Another program changes the file; "Actualiser" shows what it holds now, dates as stored.
        const QList<AlertRow> changed{
            {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Bonne journée")},
            {QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Déjeuner")},
        };
        QVERIFY(ProfileWrites::rows(profile(), changed));
        auto* refresh = bed->window->findChild<QPushButton*>(QStringLiteral("CmdActualiser"));
        QVERIFY(refresh);
        QCOMPARE(refresh->text(), QStringLiteral("&Actualiser"));
        refresh->click();
        // After the refresh the date column comes back padded to nine characters: "Tous" gets five
        // blanks and "jours" gets four. Time and message are unchanged.
        QCOMPARE(listed(),
                 (QList<AlertRow>{
                     {QStringLiteral("Tous     "), QStringLiteral("Start"), QStringLiteral("Bonne journée")},
                     {QStringLiteral("jours    "), QStringLiteral("12:00"), QStringLiteral("Déjeuner")},
                 }));
    }

    void theTooltipNamesTheSelectedRow() {
        start();
        AlertListFrame* frame = bed->window->alertListFrame();
        auto* list = bed->window->findChild<QTreeView*>(QStringLiteral("ListView1"));
        QVERIFY(list);
        frame->refreshTooltip(); // no selection: unchanged
        QCOMPARE(list->toolTip(), QString());
        frame->selectRow(1);
        frame->refreshTooltip();
        QCOMPARE(list->toolTip(), QStringLiteral("25/12/04 | 14:30 | Rendez-vous"));
        // The reload pads the dates in the list, but the tooltip of row 0 is still expected to
        // show "Tous" without blanks.
        bed->window->ReloadAlertList();
        frame->selectRow(0);
        frame->refreshTooltip();
        QCOMPARE(list->toolTip(), QStringLiteral("Tous | Start | Bonne journée"));
    }

    void captionAndClockLabels() {
        start();
        QCOMPARE(
            bed->window->windowTitle(),
            QStringLiteral("Dorvak   -     Ilvane Premium.      |  Samedi 25 Décembre 2004  |  Marie.dvk"));
        // One second past midnight, so both labels roll over: the time label shows 00:00:01 and
        // the date label shows the next day in dd/MM/yy form.
        bed->fake.clock.set(QDateTime(QDate(2004, 12, 26), QTime(0, 0, 1)));
        bed->window->refreshClockLabels();
        QCOMPARE(bed->window->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("00:00:01"));
        QCOMPARE(bed->window->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
                 QStringLiteral("26/12/04"));
    }

    void aRefreshOfAMissingProfileCreatesItEmpty() {
        start();
        // Points the shared state at a file name that does not exist yet.
        bed->state.ProfileFileName = QStringLiteral("nouveau.dvk");
        bed->window->ReloadAlertList();
        QVERIFY(listed().isEmpty());
        // The reload is expected to create the file and to raise no message box.
        QVERIFY(bed->fake.files.exists(bed->file(QStringLiteral("nouveau.dvk"))));
        QVERIFY(bed->fake.dialogs.messages.isEmpty());
    }

    void aRefreshThatCannotReadSaysSo() {
        start();
        bed->state.ProfileFileName = QStringLiteral("dossier.dvk");
        // A directory with the profile's name makes the read fail; the single error box carries
        // the system's text for that failure.
        QDir().mkpath(bed->file(QStringLiteral("dossier.dvk")));
        bed->window->ReloadAlertList();
        QVERIFY(listed().isEmpty());
        QCOMPARE(bed->fake.dialogs.messages.size(), 1);
        QCOMPARE(bed->fake.dialogs.messages[0].title, QStringLiteral("Erreur"));
        QVERIFY(bed->fake.dialogs.messages[0].text.contains(QStringLiteral("Is a directory")));
    }
};

QTEST_MAIN(TestAlertList)
#include "tst_alertlist.moc"
