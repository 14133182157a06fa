/*
 * Tests the snooze list: an alert snoozed for some minutes is fired once through AlertFiring when
 * its time comes, is kept in a snooze file beside the profile and never in the profile, and is
 * dropped once its alert no longer matches a profile row. init builds a TestBed, a RecordingShower
 * and an AlertFiring over them, and writes both sample alerts to the profile. startProgramAt then
 * builds a fresh Snoozes around a ManualWakeTimer, starts it and wakes it. runUntil moves the fake
 * clock from one armed deadline to the next, firing the timer each time. The shower records each
 * alert it is asked to show, and its open flag makes the list believe a popup is already on
 * screen.
 */
#include "platform/fake/fakeplatform.h"
#include "scheduler/alertfiring.h"
#include "scheduler/snoozefile.h"
#include "scheduler/snoozes.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"
#include "support/manualwaketimer.h"
#include "support/profilewrites.h"
#include "support/testbed.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every test runs on one fixed day, so times differ only by hour, minute and second; at(8, 30, 20)
// is 08:30:20 that day.
QDateTime at(int h, int m, int s = 0) {
    return QDateTime(QDate(2004, 12, 25), QTime(h, m, s));
}

// Stands in for the popup: it records each alert instead of showing it, and never reports the
// program as ending.
class RecordingShower final : public AlertPopupShower {
public:
    QList<DueAlert> shown;
    bool open = false;
    bool alertPopupOpen() const override { return open; }
    bool programEnding() const override { return false; }
    void ShowAlertPopup(const DueAlert& alert) override { shown << alert; }
    // Messages are trimmed so that comparisons ignore surrounding whitespace only, keeping the
    // inner CR LF, tab and backslash.
    QStringList messages() const {
        QStringList texts;
        for (const DueAlert& alert : shown)
            texts << alert.record.MessageField.trimmed();
        return texts;
    }
};

} // namespace

class TestSnoozes : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBed> bed;
    std::unique_ptr<RecordingShower> shower;
    std::unique_ptr<AlertFiring> firing;
    // Owned by snoozes once moved into it, so this pointer is valid only while that list lives;
    // startProgramAt repoints it at each new list.
    ManualWakeTimer* timer = nullptr;
    std::unique_ptr<Snoozes> snoozes;

    // A daily alert whose message holds CR LF, a tab and a backslash, so the snooze file must
    // carry these characters through unchanged.
    const AlertRecord coffee = AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("08:30"),
                                                      QStringLiteral("Café\r\navec\tMarie \\o/"));
    const AlertRecord meeting = AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("08:30"),
                                                       QStringLiteral("Réunion"));

    QString profilePath() const { return bed->dir.filePath(QStringLiteral("Marie.dvk")); }
    QString snoozePath() const { return bed->dir.filePath(SnoozeFile::FileName); }
    // Rewrites every profile row in the given order, both in init and when a test changes the
    // profile under a running list.
    void writeProfile(const QList<AlertRecord>& records) {
        QList<AlertRow> rows;
        for (const AlertRecord& r : records)
            rows.append({r.DateField, r.TimeField, r.MessageField});
        QVERIFY(ProfileWrites::rows(ProfileFile(bed->fake.files, profilePath()), rows));
    }
    // A missing file reads as empty, so comparing the profile's bytes before and after shows
    // whether anything rewrote it.
    QByteArray fileBytes(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The program starts (again): a fresh list that reads the file, made active at `time`.
    void startProgramAt(const QDateTime& time) {
        // The clock is set first, so the new list is built, started and woken at the restart time.
        bed->fake.clock.set(time);
        auto manual = std::make_unique<ManualWakeTimer>(&bed->fake.clock);
        timer = manual.get();
        snoozes = std::make_unique<Snoozes>(bed->context, *firing, std::move(manual));
        snoozes->start();
        snoozes->wake();
    }
    // Time passes up to `end`, the list waking whenever it asked to.
    void runUntil(const QDateTime& end) {
        // The loop fires only while the timer is armed and its deadline is not past end; the cap
        // of 100 wakes makes a list that keeps rearming fail instead of hang.
        for (int wakes = 0; timer->armed; ++wakes) {
            QVERIFY2(wakes < 100, "the snoozes keep waking");
            if (timer->due > end)
                break;
            // qMax keeps the clock from going back when a deadline has already passed: due
            // 08:40:20 with the clock at 09:00 leaves it at 09:00.
            bed->fake.clock.set(qMax(timer->due, bed->fake.clock.now()));
            timer->fire();
        }
        // The clock always ends exactly at end, even when nothing fired, so the next step starts
        // from there.
        bed->fake.clock.set(end);
    }

private slots:
    void init() {
        bed = std::make_unique<TestBed>();
        bed->state.AppFolder = bed->dir.path() + QLatin1Char('/');
        bed->state.ProfileFileName = QStringLiteral("Marie.dvk");
        shower = std::make_unique<RecordingShower>();
        firing = std::make_unique<AlertFiring>(bed->state, *shower);
        writeProfile({meeting, coffee});
    }

    // The list holds references into firing and the bed's context, which the next init replaces,
    // so it must be gone first.
    void cleanup() { snoozes.reset(); }

    void comesOnceAtItsTimeMarkedAsDelayed() {
        // Snoozed at 08:30:20 for 10 minutes, coffee is due at 08:40:20: nothing shows up to
        // 08:40:19, and it shows once by 09:30.
        startProgramAt(at(8, 30, 20));
        snoozes->snooze(coffee, 10);
        runUntil(at(8, 40, 19));
        QVERIFY(shower->shown.isEmpty());
        runUntil(at(9, 30));
        QCOMPARE(shower->shown.size(), 1);
        const DueAlert& shown = shower->shown.first();
        QCOMPARE(shown.record, coffee);
        // A fired snooze is flagged as snoozed, hides the second button, has no launch pending and
        // becomes the current record; with nothing left pending, the snooze file is removed.
        QVERIFY(shown.snoozed);
        QVERIFY(shown.hideCommand2);
        QVERIFY(!shown.pendingLaunch);
        QCOMPARE(bed->state.currentRecord, coffee);
        QVERIFY(snoozes->pending().isEmpty());
        QVERIFY(!QFile::exists(snoozePath()));
    }

    // The timer sleeps with the machine: a snooze that fell due meanwhile comes at the resume, which the wall
    // clock's watch tells.
    void aSnoozeDueDuringASleepComesAtTheResume() {
        startProgramAt(at(8, 30, 20));
        snoozes->snooze(coffee, 10);
        QVERIFY(timer->armed);
        // No timer->fire() follows: the snooze, due at 08:40:20, shows from the watch's jump
        // alone, with the wall clock already at 09:15.
        bed->fake.clock.set(at(9, 15));
        bed->fake.clock.steadyLag += 35 * 60 * 1000;
        bed->fake.wallClockWatch.jump();
        QCOMPARE(shower->shown.size(), 1);
        QCOMPARE(shower->shown.first().record, coffee);
        QVERIFY(snoozes->pending().isEmpty());
    }

    // Kept in their own file, never in the profile: after a restart they come at their time, or at once
    // when it passed while the program was not running.
    void survivesARestart_data() {
        QTest::addColumn<QDateTime>("restart");
        QTest::addColumn<QDateTime>("shownAt");
        // Coffee is due at 08:45:20 (15 minutes) and meeting at 08:35:20 (5 minutes); a restart at
        // 08:35 shows meeting alone until 08:45:19, while a restart at 11:00 finds both overdue
        // and shows them at once.
        QTest::newRow("before its time") << at(8, 35) << at(8, 45, 20);
        QTest::newRow("after its time") << at(11, 0) << at(11, 0);
    }

    void survivesARestart() {
        QFETCH(QDateTime, restart);
        QFETCH(QDateTime, shownAt);
        // Captured before any snooze, so the later comparisons prove that snoozing and firing
        // never write to the profile.
        const QByteArray profileBefore = fileBytes(profilePath());
        startProgramAt(at(8, 30, 20));
        snoozes->snooze(coffee, 15);
        snoozes->snooze(meeting, 5);
        QCOMPARE(fileBytes(profilePath()), profileBefore);
        QVERIFY(QFile::exists(snoozePath()));
        // Destroying the list stands for the program ending; only the snooze file carries the two
        // snoozes to the next start.
        snoozes.reset();

        startProgramAt(restart);
        // Only a restart before coffee's time leaves a moment to check that meeting came alone
        // first.
        if (shownAt > restart) {
            runUntil(shownAt.addSecs(-1));
            QCOMPARE(shower->messages(), QStringList{QStringLiteral("Réunion")});
        }
        runUntil(shownAt);
        QVERIFY(shower->messages().contains(QStringLiteral("Café\r\navec\tMarie \\o/")));
        // Comparing the whole record, not only the trimmed text, checks that date, time and
        // control characters came back from the file.
        QCOMPARE(shower->shown.last().record, coffee);
        runUntil(at(12, 0));
        QCOMPARE(shower->messages(),
                 (QStringList{QStringLiteral("Réunion"), QStringLiteral("Café\r\navec\tMarie \\o/")}));
        QCOMPARE(fileBytes(profilePath()), profileBefore);
    }

    // Matched by date, time and message: an alert deleted (or changed) in its profile meanwhile drops
    // its snooze; other changes to the profile do not.
    void droppedWhenItsAlertIsDeleted_data() {
        QTest::addColumn<QList<AlertRecord>>("profileAfter");
        QTest::addColumn<bool>("shown");
        // The first three rows leave no profile row whose date, time and message all equal
        // coffee's, so its snooze is dropped; the last removes only meeting and coffee still
        // shows.
        QTest::newRow("deleted") << QList<AlertRecord>{meeting} << false;
        QTest::newRow("message changed")
            << QList<AlertRecord>{meeting,
                                  AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("08:30"),
                                                         QStringLiteral("Thé"))}
            << false;
        QTest::newRow("time changed")
            << QList<AlertRecord>{meeting,
                                  AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("09:30"),
                                                         coffee.MessageField)}
            << false;
        QTest::newRow("another one deleted") << QList<AlertRecord>{coffee} << true;
    }

    void droppedWhenItsAlertIsDeleted() {
        QFETCH(QList<AlertRecord>, profileAfter);
        QFETCH(bool, shown);
        startProgramAt(at(8, 30, 20));
        snoozes->snooze(coffee, 10);
        // The profile changes while the list runs; runUntil then passes coffee's 08:40:20 due
        // time.
        writeProfile(profileAfter);
        runUntil(at(9, 0));
        QCOMPARE(shower->shown.size(), shown ? 1 : 0);
        // Whether shown or dropped, the snooze leaves the pending list and the file is removed.
        QVERIFY(snoozes->pending().isEmpty());
        QVERIFY(!QFile::exists(snoozePath()));
    }

    // Like every alert, a snooze waits while another popup is open and while the program is inactive.
    void waitsForAnOpenPopupAndWhileInactive() {
        startProgramAt(at(8, 30, 20));
        // Coffee is due at 08:35:20 and meeting at 08:40:20.
        snoozes->snooze(coffee, 5);
        snoozes->snooze(meeting, 10);
        shower->open = true;
        runUntil(at(8, 36));
        QVERIFY(shower->shown.isEmpty());
        QVERIFY(!timer->armed); // nothing spins while it waits
        shower->open = false;
        // With the timer disarmed, only this call restarts the list; coffee, overdue since
        // 08:35:20, then shows by 08:37, while meeting is not yet due.
        snoozes->alertPopupClosed();
        runUntil(at(8, 37));
        QCOMPARE(shower->messages().size(), 1);

        // Stopped, the list lets meeting's 08:40:20 pass with nothing shown until 08:50; started
        // again, it shows the overdue meeting within a second.
        snoozes->stop();
        QVERIFY(!timer->armed);
        runUntil(at(8, 50));
        QCOMPARE(shower->messages().size(), 1);
        snoozes->start();
        runUntil(at(8, 50, 1));
        QCOMPARE(shower->messages().last(), QStringLiteral("Réunion"));
    }

    // Round trip with UTC times and a profile name holding a space; the damaged input adds a line
    // without fields and a line whose date has month 13 and day 45.
    void theFileReadsBackWhatWasWritten() {
        const QList<Snooze> written{
            {QDateTime(QDate(2004, 12, 25), QTime(7, 40), Qt::UTC), QStringLiteral("Marie.dvk"), coffee},
            {QDateTime(QDate(2004, 12, 25), QTime(9, 0), Qt::UTC), QStringLiteral("Jean Luc.dvk"), meeting}};
        QCOMPARE(SnoozeFile::decode(SnoozeFile::encode(written)), written);
        // A damaged line is skipped, the others stay.
        const QByteArray damaged =
            "pas une ligne\n" + SnoozeFile::encode(written) + "2004-13-45\tx\ty\tz\tw\n";
        QCOMPARE(SnoozeFile::decode(damaged), written);
    }
};

// No widget is created, since RecordingShower replaces the popup, so the guiless entry point is
// enough.
QTEST_GUILESS_MAIN(TestSnoozes)
#include "tst_snoozes.moc"
