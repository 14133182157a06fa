#include "platform/fake/fakeplatform.h"
#include "scheduler/alertfiring.h"
#include "scheduler/scheduler.h"
#include "scheduler/waketimer.h"
#include "scheduler/wallclockreadings.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"
#include "support/manualwaketimer.h"
#include "support/profilewrites.h"
#include "support/testbed.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

const QDate Saturday(2004, 12, 25);

QDateTime on(const QDate& day, int h, int m, int s = 0, int ms = 0) {
    return QDateTime(day, QTime(h, m, s, ms));
}
QDateTime at(int h, int m, int s = 0, int ms = 0) {
    return on(Saturday, h, m, s, ms);
}
// The same time as the scheduler counts its seconds.
QDateTime reading(int h, int m, int s) {
    return WallClockReadings::reading(Saturday, QTime(h, m, s));
}

// Paris local time, given by its offset from UTC, so that either pass of the hour that autumn repeats can
// be named: 1 for winter time (CET), 2 for summer time (CEST).
QDateTime paris(const QDate& day, int h, int m, int offsetHours, int s = 0) {
    return QDateTime(day, QTime(h, m, s), Qt::OffsetFromUTC, offsetHours * 3600).toLocalTime();
}

QString describe(const QDateTime& instant) {
    const QDateTime local = instant.toLocalTime();
    return local.toString(QStringLiteral("dd/MM HH:mm:ss")) +
           (local.offsetFromUtc() == 7200 ? QStringLiteral(" CEST") : QStringLiteral(" CET"));
}

// Whether the local time follows the rules of Paris around the changes of 2024.
bool parisRules() {
    return QDateTime(QDate(2024, 3, 31), QTime(1, 59, 59)).offsetFromUtc() == 3600 &&
           QDateTime(QDate(2024, 3, 31), QTime(3, 0)).offsetFromUtc() == 7200 &&
           paris(QDate(2024, 10, 27), 2, 59, 2, 59).addSecs(1).offsetFromUtc() == 3600;
}

// What happens to the wall clock while the scheduler runs.
struct ClockStep {
    enum Kind { RunUntil, SetTo } kind; // time passes; the clock is set (a jump)
    QDateTime to;
};

// A popup that records what it was shown for and what the shared values held then. While it is "open",
// the test may let time pass and the scheduler wake, as the real popup's event loop does.
class RecordingShower final : public AlertPopupShower {
public:
    RecordingShower(AppState& state, FakeClock& clock) : state_(state), clock_(clock) {}

    struct Shown {
        DueAlert alert;
        AlertRecord current;
        QString pendingLaunch;
        QDateTime at;
    };
    QList<Shown> shown;
    std::function<void(int index)> whileOpen; // the index of the alert in `shown`
    bool otherWindowsPopupOpen = false;
    bool leavesPendingLaunch = false; // a popup that closed without emptying it

    QStringList messages() const {
        QStringList texts;
        for (const Shown& s : shown)
            texts << s.alert.record.MessageField.trimmed();
        return texts;
    }

    bool alertPopupOpen() const override { return open_ || otherWindowsPopupOpen; }
    bool programEnding() const override { return false; }
    void ShowAlertPopup(const DueAlert& alert) override {
        QVERIFY2(!open_, "a second alert popup opened over the first");
        shown.append({alert, state_.currentRecord, state_.PendingLaunch, clock_.now()});
        open_ = true;
        if (whileOpen)
            whileOpen(int(shown.size()) - 1);
        open_ = false;
        if (!leavesPendingLaunch)
            state_.PendingLaunch.clear(); // as the popup does when its countdown ends or is cancelled
    }

private:
    AppState& state_;
    FakeClock& clock_;
    bool open_ = false;
};

} // namespace

Q_DECLARE_METATYPE(ClockStep)

class TestScheduler : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBed> bed;
    std::unique_ptr<RecordingShower> shower;
    std::unique_ptr<AlertFiring> firing;
    ManualWakeTimer* timer = nullptr;
    std::unique_ptr<Scheduler> scheduler;

    QString profilePath(const QString& name = QStringLiteral("Marie.dvk")) const {
        return bed->dir.filePath(name);
    }
    void writeProfile(const QList<AlertRow>& rows, const QString& name = QStringLiteral("Marie.dvk")) {
        QVERIFY(ProfileWrites::rows(ProfileFile(bed->fake.files, profilePath(name)), rows));
    }
    // Sets the clock and lets the scheduler wake, as its timer would.
    void wakeAt(const QDateTime& time) {
        bed->fake.clock.set(time);
        scheduler->wake();
    }
    void startAt(const QDateTime& time) {
        bed->fake.clock.set(time);
        scheduler->start();
        QCOMPARE(timer->requested, 0); // the first evaluation comes at once
        scheduler->wake();
    }
    // Lets time pass up to `end`, the scheduler waking whenever it asked to, as with its real timer.
    void runUntil(const QDateTime& end) {
        for (int wakes = 0; timer->armed; ++wakes) {
            QVERIFY2(wakes < 1000, "the scheduler keeps waking");
            const QDateTime next = bed->fake.clock.now().addMSecs(timer->requested);
            if (next > end)
                break;
            bed->fake.clock.set(next);
            timer->fire();
        }
        bed->fake.clock.set(end);
    }
    // The wall clock is set, the steady clock runs on; told by the kernel (the wall clock's watch), the
    // scheduler wakes at once.
    void setClockTo(const QDateTime& time) {
        bed->fake.clock.steadyLag += bed->fake.clock.now().msecsTo(time);
        bed->fake.clock.set(time);
        bed->fake.wallClockWatch.jump();
        QVERIFY(timer->armed);
        QCOMPARE(timer->requested, 0);
        timer->fire();
    }

private slots:
    void init() {
        bed = std::make_unique<TestBed>();
        bed->state.AppFolder = bed->dir.path() + QLatin1Char('/');
        bed->state.ProfileFileName = QStringLiteral("Marie.dvk");
        shower = std::make_unique<RecordingShower>(bed->state, bed->fake.clock);
        firing = std::make_unique<AlertFiring>(bed->state, *shower);
        auto manual = std::make_unique<ManualWakeTimer>();
        timer = manual.get();
        scheduler = std::make_unique<Scheduler>(bed->context, *firing, std::move(manual));
        bed->fake.clock.steadyLag = 0;
        scheduler->setClockOn(false);
    }

    void cleanup() { scheduler.reset(); }

    void initTestCase() {
        // The changes of summer time below are those of Paris, wherever the tests run.
        qputenv("TZ", "Europe/Paris");
        ::tzset();
    }

    void firesOnceAtItsSecondAndSleepsInBetween() {
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Rendez-vous")}});
        startAt(at(8, 29, 50, 300));
        QVERIFY(shower->shown.isEmpty());
        QCOMPARE(scheduler->plannedWake(), at(8, 30));
        QCOMPARE(timer->requested, 9700); // 9.7 s, to the beginning of the second

        wakeAt(at(8, 30, 0, 2));
        QCOMPARE(shower->messages(), QStringList{QStringLiteral("Rendez-vous")});
        QVERIFY(shower->shown[0].alert.hideCommand2);
        QCOMPARE(shower->shown[0].current, shower->shown[0].alert.record);

        // The popup was closed at once: the same second does not show it again.
        wakeAt(at(8, 30, 0, 400));
        wakeAt(at(8, 30, 0, 999));
        QCOMPARE(shower->shown.size(), 1);
        // Nothing else today: the next wake is the clock's half hour, not a poll.
        QCOMPARE(scheduler->plannedWake(), at(9, 0));
    }

    // A wake that comes a moment before the second it was planned for (the clock set forward a little
    // meanwhile) fires nothing early and loses nothing: it sleeps again to the second.
    void aWakeBeforeItsSecondSleepsAgainToIt() {
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Rendez-vous")}});
        startAt(at(8, 29, 50));
        QCOMPARE(timer->requested, 10'000);
        wakeAt(at(8, 29, 59, 996));
        QVERIFY(shower->shown.isEmpty());
        QCOMPARE(scheduler->plannedWake(), at(8, 30));
        QCOMPARE(timer->requested, 4);
        runUntil(at(8, 30, 1));
        QCOMPARE(shower->messages(), QStringList{QStringLiteral("Rendez-vous")});
        QCOMPARE(shower->shown[0].at, at(8, 30));
    }

    // Asked for, the scheduler calls alertComing a moment before an alert's second, and only then: the
    // alert itself still fires at its second, and a change of the file meanwhile is looked at at once.
    void announcesAnAlertAMomentBeforeItsSecond() {
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Rendez-vous")}});
        QList<QDateTime> announced;
        connect(scheduler.get(), &Scheduler::alertComing, this, [&] {
            announced << bed->fake.clock.now();
            QVERIFY(shower->shown.isEmpty());
        });
        startAt(at(8, 20));
        QCOMPARE(scheduler->plannedWake(), at(8, 30));
        QCOMPARE(timer->requested, 600'000 - 300);

        // Another program touches the file: that wake looks at the file and announces nothing.
        scheduler->followProfile();
        QCOMPARE(timer->requested, 0);
        bed->fake.clock.set(at(8, 25));
        timer->fire();
        QVERIFY(announced.isEmpty());
        QCOMPARE(timer->requested, 300'000 - 300);

        bed->fake.clock.set(at(8, 29, 59, 700));
        timer->fire();
        QCOMPARE(announced, QList<QDateTime>{at(8, 29, 59, 700)});
        QVERIFY(shower->shown.isEmpty());
        QCOMPARE(timer->requested, 300);

        bed->fake.clock.set(at(8, 30));
        timer->fire();
        QCOMPARE(shower->messages(), QStringList{QStringLiteral("Rendez-vous")});
        QCOMPARE(announced.size(), 1);
        // The clock's half hour is no alert: that wake comes at its second.
        QCOMPARE(scheduler->plannedWake(), at(9, 0));
        QCOMPARE(timer->requested, 1'800'000);
    }

    void sameSecondAlertsAllFireInFileOrder() {
        writeProfile(
            {{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Premier")},
             {QStringLiteral("samedis"), QStringLiteral("08:30"), QStringLiteral("Lancer:/usr/bin/jeu")},
             {QStringLiteral("25/12/04"), QStringLiteral("08:31"), QStringLiteral("Plus tard")},
             {QStringLiteral("jours"), QStringLiteral("08:30"), QStringLiteral("Troisième")}});
        startAt(at(8, 29, 59));
        // The first popup stays open for three quarters of a minute; the scheduler wakes meanwhile.
        shower->whileOpen = [this](int index) {
            if (index == 0) {
                wakeAt(at(8, 30, 0, 500));
                wakeAt(at(8, 30, 45));
            }
        };
        wakeAt(at(8, 30, 0, 2));
        QCOMPARE(shower->messages(),
                 (QStringList{QStringLiteral("Premier"), QStringLiteral("Lancer:/usr/bin/jeu"),
                              QStringLiteral("Troisième")}));
        // Each was prepared with its own record and command.
        QCOMPARE(shower->shown[1].current.MessageField.trimmed(), QStringLiteral("Lancer:/usr/bin/jeu"));
        QCOMPARE(shower->shown[1].pendingLaunch, QStringLiteral("/usr/bin/jeu"));
        QCOMPARE(shower->shown[2].current.MessageField.trimmed(), QStringLiteral("Troisième"));
        QCOMPARE(shower->shown[2].pendingLaunch, QString());
        QCOMPARE(scheduler->waitingAlerts(), 0);
    }

    void aMessageNeverStartsAStaleCommand() {
        writeProfile(
            {{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Lancer:/usr/bin/jeu")},
             {QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Message")}});
        shower->leavesPendingLaunch = true;
        startAt(at(8, 29, 59));
        wakeAt(at(8, 30, 0, 2));
        QCOMPARE(shower->shown.size(), 2);
        QCOMPARE(shower->shown[1].pendingLaunch, QString());
    }

    void secondsPassingWhileAPopupIsOpenFireInOrderWhenItCloses() {
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("A")},
                      {QStringLiteral("25/12/04"), QStringLiteral("08:32"), QStringLiteral("C")},
                      {QStringLiteral("25/12/04"), QStringLiteral("08:31"), QStringLiteral("B")}});
        startAt(at(8, 29, 59));
        shower->whileOpen = [this](int index) {
            if (index != 0)
                return;
            // It keeps waking at the due seconds meanwhile.
            QCOMPARE(scheduler->plannedWake(), at(8, 31));
            wakeAt(at(8, 31, 0, 2));
            QCOMPARE(scheduler->plannedWake(), at(8, 32));
            wakeAt(at(8, 32, 0, 2));
            wakeAt(at(8, 33, 10));
            QCOMPARE(scheduler->waitingAlerts(), 2);
        };
        wakeAt(at(8, 30, 0, 2));
        QCOMPARE(shower->messages(),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(shower->shown[1].current.MessageField.trimmed(), QStringLiteral("B"));
    }

    void clockComesUpWhileAnAlertPopupIsOpen() {
        writeProfile({{QStringLiteral("jours"), QStringLiteral("08:59"), QStringLiteral("Bientôt l'heure")}});
        scheduler->setClockOn(true);
        startAt(at(8, 58, 30));
        QSignalSpy clock(scheduler.get(), &Scheduler::clockDue);
        int clockWhileOpen = -1;
        shower->whileOpen = [&](int) {
            QCOMPARE(scheduler->plannedWake(), at(9, 0));
            wakeAt(at(9, 0, 0, 2));
            clockWhileOpen = int(clock.count());
        };
        wakeAt(at(8, 59, 0, 2));
        QCOMPARE(clockWhileOpen, 1);
    }

    void clockTrigger_data() {
        QTest::addColumn<QString>("clockMinute");
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<bool>("comesUp");
        QTest::newRow("hourly, full hour") << QStringLiteral("00") << true << at(10, 0) << true;
        QTest::newRow("hourly, half hour") << QStringLiteral("00") << true << at(10, 30) << false;
        QTest::newRow("half-hourly, full hour") << QStringLiteral("30") << true << at(10, 0) << true;
        QTest::newRow("half-hourly, half hour") << QStringLiteral("30") << true << at(10, 30) << true;
        QTest::newRow("half-hourly, a second later")
            << QStringLiteral("30") << true << at(10, 30, 1) << false;
        QTest::newRow("switched off") << QStringLiteral("30") << false << at(10, 0) << false;
        QTest::newRow("midnight") << QStringLiteral("00") << true << on(Saturday.addDays(1), 0, 0) << true;
    }

    void clockTrigger() {
        QFETCH(QString, clockMinute);
        QFETCH(bool, switchedOn);
        QFETCH(QDateTime, time);
        QFETCH(bool, comesUp);
        writeProfile({});
        bed->state.ClockMinute = clockMinute;
        scheduler->setClockOn(switchedOn);
        startAt(time.addMSecs(-500));
        QSignalSpy clock(scheduler.get(), &Scheduler::clockDue);
        if (comesUp)
            QCOMPARE(scheduler->plannedWake(), time);
        wakeAt(time.addMSecs(3));
        QCOMPARE(clock.count(), comesUp ? 1 : 0);
        wakeAt(time.addMSecs(700));
        QCOMPARE(clock.count(), comesUp ? 1 : 0); // once per second, however often it wakes
    }

    void plansTheNextWake_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("next");
        QTest::newRow("an alert before the clock") << at(11, 40) << at(11, 45);
        QTest::newRow("the clock before an alert") << at(12, 1) << at(12, 30);
        QTest::newRow("an alert of another day is skipped") << at(13, 55) << at(14, 0);
        QTest::newRow("the date changes") << at(23, 40) << on(Saturday.addDays(1), 0, 0);
        QTest::newRow("a weekday alert after midnight")
            << on(Saturday.addDays(2), 0, 0) << on(Saturday.addDays(2), 0, 15);
    }

    void plansTheNextWake() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, next);
        writeProfile({{QStringLiteral("jours"), QStringLiteral("11:45"), QStringLiteral("Pause")},
                      {QStringLiteral("26/12/04"), QStringLiteral("13:58"), QStringLiteral("Demain")},
                      {QStringLiteral("lundis"), QStringLiteral("00:15"), QStringLiteral("Semaine")}});
        startAt(now);
        QCOMPARE(scheduler->plannedWake(), next);
        QCOMPARE(timer->requested, now.msecsTo(next));
    }

    void aChangeByAnotherProgramIsSeen_data() {
        QTest::addColumn<bool>("renamedOver");
        QTest::newRow("new file renamed over the old") << true;
        QTest::newRow("written in place") << false;
    }

    void aChangeByAnotherProgramIsSeen() {
        QFETCH(bool, renamedOver);
        writeProfile({});
        startAt(at(8, 29, 10));
        QCOMPARE(scheduler->plannedWake(), at(8, 30));
        timer->requested = -1;

        const QByteArray content = ProfileFile::headerRecord(2).toBytes() +
                                   AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("08:29"),
                                                          QStringLiteral("Ajouté"))
                                       .toBytes() +
                                   AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("08:29"),
                                                          QStringLiteral("Ajouté aussi"))
                                       .toBytes();
        if (renamedOver) {
            LinuxFileSystem other;
            QVERIFY(other.writeAtomically(profilePath(), content));
        } else {
            QFile file(profilePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
            file.close();
        }
        // Told by the file system, the scheduler asks to wake at once.
        QTRY_COMPARE_WITH_TIMEOUT(timer->requested, 0, 2000);
        scheduler->wake();
        QCOMPARE(scheduler->alerts().size(), 2);
        QCOMPARE(scheduler->plannedWake(), at(8, 30)); // 08:29 has passed today
        QVERIFY(shower->shown.isEmpty());
    }

    // Another program rewrites the profile in place: truncated, written up to some byte, the rest a moment
    // later. The readings that find it torn hold the seconds back, however often the scheduler wakes; the
    // first whole reading evaluates every second that passed: the alert fires once, with its whole record,
    // and the clock comes up at its half hour.
    void aProfileCaughtMidRewriteHoldsItsSecondsBack_data() {
        QTest::addColumn<int>("tornAt");    // the bytes the file holds meanwhile
        QTest::addColumn<bool>("dueFirst"); // the due alert is the file's first, else its second
        QTest::newRow("truncated") << 0 << false;
        QTest::newRow("within the header") << 200 << false;
        QTest::newRow("the header and a piece of the first alert") << 400 << false;
        QTest::newRow("a piece of the due alert, its time written") << 400 << true;
        QTest::newRow("all but the last byte") << 3 * AlertRecord::Size - 1 << false;
    }

    void aProfileCaughtMidRewriteHoldsItsSecondsBack() {
        QFETCH(int, tornAt);
        QFETCH(bool, dueFirst);
        const AlertRow due{QStringLiteral("25/12/04"), QStringLiteral("08:30"),
                           QStringLiteral("Rendez-vous")};
        const AlertRow later{QStringLiteral("samedis"), QStringLiteral("09:15"), QStringLiteral("Plus tard")};
        writeProfile(dueFirst ? QList<AlertRow>{due, later} : QList<AlertRow>{later, due});
        const QByteArray whole = bed->fake.files.readAll(profilePath()).value();
        bed->state.ClockMinute = QStringLiteral("30");
        scheduler->setClockOn(true);
        QSignalSpy clock(scheduler.get(), &Scheduler::clockDue);
        startAt(at(8, 29, 58));

        QFile file(profilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(whole.left(tornAt)), qint64(tornAt));
        QVERIFY(file.flush());
        // The change heard wakes the scheduler before the second; it looks again and again meanwhile,
        // changes heard or not.
        const int wakesBefore = timer->starts;
        wakeAt(at(8, 29, 59, 900));
        runUntil(at(8, 30, 0, 300));
        QVERIFY(shower->shown.isEmpty());
        QCOMPARE(clock.count(), 0);
        QVERIFY(timer->starts > wakesBefore + 2);
        QCOMPARE(scheduler->readingToKeep(), reading(8, 29, 58)); // its last wake before

        QCOMPARE(file.write(whole.mid(tornAt)), qint64(whole.size() - tornAt));
        file.close();
        wakeAt(at(8, 30, 0, 320)); // as the change heard wakes it
        QCOMPARE(shower->messages(), QStringList{QStringLiteral("Rendez-vous")});
        QCOMPARE(shower->shown[0].at, at(8, 30, 0, 320));
        QCOMPARE(shower->shown[0].alert.record.toBytes(),
                 AlertRecord::fromTexts(due.date, due.time, due.message).toBytes());
        QCOMPARE(clock.count(), 1);
        QCOMPARE(scheduler->readingToKeep(), reading(8, 30, 0));

        runUntil(at(8, 31));
        QCOMPARE(shower->shown.size(), 1);
        QCOMPARE(clock.count(), 1);
        QCOMPARE(scheduler->plannedWake(), at(9, 0));
    }

    // A file that stays short is damaged, not being written: a moment after the first reading that found
    // it so, it is taken as it is and fires what can be read; it is not waited for again.
    void aFileThatStaysShortIsTakenAsItIsAMomentLater() {
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Rendez-vous")}});
        const QByteArray whole = bed->fake.files.readAll(profilePath()).value();
        startAt(at(8, 29, 58));
        QFile file(profilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.left(400));
        file.close();

        runUntil(at(8, 30, 1, 500));
        QCOMPARE(shower->shown.size(), 1);
        QVERIFY(shower->shown[0].alert.record.MessageField.startsWith(QStringLiteral("Rendez-vous")));
        QCOMPARE(shower->shown[0].at, at(8, 30).addMSecs(Scheduler::TornWaitMs));
        wakeAt(at(8, 30, 2, 2));
        QCOMPARE(scheduler->readingToKeep(), reading(8, 30, 2));
    }

    void anAlertAddedForTheComingMinuteFires() {
        writeProfile({});
        startAt(at(8, 29, 10));
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:29"), QStringLiteral("Passé")},
                      {QStringLiteral("samedis"), QStringLiteral("08:30"), QStringLiteral("Tout de suite")}});
        QTRY_COMPARE_WITH_TIMEOUT(timer->requested, 0, 2000);
        wakeAt(at(8, 29, 40));
        wakeAt(at(8, 30, 0, 2));
        QCOMPARE(shower->messages(), QStringList{QStringLiteral("Tout de suite")});
    }

    void followsASwitchedProfile() {
        writeProfile(
            {{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Ancien profil")}});
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Nouveau profil")},
                      {QStringLiteral("25/12/04"), QStringLiteral("08:20"), QStringLiteral("Plus tôt")}},
                     QStringLiteral("bureau.dvk"));
        startAt(at(8, 10));
        bed->state.ProfileFileName = QStringLiteral("bureau.dvk");
        timer->requested = -1;
        scheduler->followProfile();
        QCOMPARE(timer->requested, 0);
        wakeAt(at(8, 10, 5));
        QCOMPARE(scheduler->plannedWake(), at(8, 20));
        wakeAt(at(8, 20, 0, 2));
        wakeAt(at(8, 30, 0, 2));
        QCOMPARE(shower->messages(),
                 (QStringList{QStringLiteral("Plus tôt"), QStringLiteral("Nouveau profil")}));
    }

    void aMissingProfileIsCreatedEmpty() {
        QVERIFY(!QFile::exists(profilePath()));
        startAt(at(8, 0));
        QVERIFY(QFile::exists(profilePath()));
        QCOMPARE(QFileInfo(profilePath()).size(), 0);
        QCOMPARE(scheduler->alerts().size(), 0);
    }

    void inactiveNothingFiresAndOnlySecondsToComeFireAfter() {
        writeProfile(
            {{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Pendant la pause")},
             {QStringLiteral("25/12/04"), QStringLiteral("08:31"), QStringLiteral("Après")}});
        scheduler->setClockOn(true);
        QSignalSpy clock(scheduler.get(), &Scheduler::clockDue);
        startAt(at(8, 29, 50));
        scheduler->stop();
        QVERIFY(!timer->armed);
        QVERIFY(!scheduler->plannedWake().isValid());
        wakeAt(at(8, 30, 0, 2));
        QVERIFY(shower->shown.isEmpty());
        QCOMPARE(clock.count(), 0);

        startAt(at(8, 30, 30));
        QCOMPARE(scheduler->plannedWake(), at(8, 31));
        wakeAt(at(8, 31, 0, 2));
        QCOMPARE(shower->messages(), QStringList{QStringLiteral("Après")});
    }

    void deactivationDropsWhatWaits() {
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("A")},
                      {QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("B")}});
        startAt(at(8, 29, 59));
        shower->whileOpen = [this](int) {
            scheduler->stop();
        };
        wakeAt(at(8, 30, 0, 2));
        QCOMPARE(shower->messages(), QStringList{QStringLiteral("A")});
        QCOMPARE(scheduler->waitingAlerts(), 0);
    }

    // A wake that comes late still fires the seconds it missed; a jump of the wall clock (the machine
    // slept, the clock was set) fires nothing that passed meanwhile.
    void lateWakeCatchesUpButAJumpDoesNot_data() {
        QTest::addColumn<qint64>("lag");
        QTest::addColumn<QStringList>("fired");
        QTest::newRow("late by 1.5 s")
            << qint64(0) << QStringList{QStringLiteral("08:30"), QStringLiteral("08:31")};
        QTest::newRow("machine slept") << qint64(60000) << QStringList{QStringLiteral("08:31")};
    }

    void lateWakeCatchesUpButAJumpDoesNot() {
        QFETCH(qint64, lag);
        QFETCH(QStringList, fired);
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("08:30")},
                      {QStringLiteral("25/12/04"), QStringLiteral("08:31"), QStringLiteral("08:31")}});
        startAt(at(8, 29, 0));
        bed->fake.clock.steadyLag = lag;
        wakeAt(at(8, 30, 1, 500));
        wakeAt(at(8, 31, 0, 2));
        QCOMPARE(shower->messages(), fired);
    }

    // Set back, the clock shows readings already evaluated again, and they are evaluated again: an alert
    // saved for one of them after it passed fires when it comes; the alert that fired there does not fire
    // a second time.
    void clockSetBackSkipsOnlyWhatFired() {
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Rendez-vous")}});
        startAt(at(8, 0));
        runUntil(at(8, 31));
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Rendez-vous")},
                      {QStringLiteral("25/12/04"), QStringLiteral("08:25"), QStringLiteral("Ajouté après")}});
        setClockTo(at(8, 20));
        QCOMPARE(scheduler->plannedWake(), at(8, 25));
        runUntil(at(8, 40));
        QCOMPARE(shower->messages(),
                 (QStringList{QStringLiteral("Rendez-vous"), QStringLiteral("Ajouté après")}));
        QCOMPARE(shower->shown[1].at, at(8, 25));
    }

    // Set back while alerts wait for a popup to close: when their second comes again, they are not queued
    // a second time.
    void setBackWhileAlertsWaitQueuesNothingTwice() {
        writeProfile({{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("A")},
                      {QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("B")},
                      {QStringLiteral("25/12/04"), QStringLiteral("08:31"), QStringLiteral("C")}});
        startAt(at(8, 29, 59));
        shower->whileOpen = [this](int index) {
            if (index != 0)
                return;
            wakeAt(at(8, 30, 20));
            setClockTo(at(8, 29, 58));
            wakeAt(at(8, 30, 0, 2));
            QCOMPARE(scheduler->waitingAlerts(), 1);
        };
        wakeAt(at(8, 30, 0, 2));
        runUntil(at(8, 32));
        QCOMPARE(shower->messages(),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    }

    // Whatever the wall clock does, an alert fires once for its date and time, and the clock window comes
    // up at most once for its reading: set back, by seconds or by an hour, the clock fires what comes
    // again and has not fired yet (an alert passed by while it was ahead), and nothing a second time, not
    // even a record that the profile holds twice; the hour that autumn repeats fires nothing a second time;
    // the hour that spring skips fires at the first second after it, with that second's alerts, in file
    // order.
    void eachDateAndTimeFiresOnce_data() {
        QTest::addColumn<QStringList>("profile"); // "date;time;message", in file order
        QTest::addColumn<QString>("clockMinute"); // empty: the clock window is switched off
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QList<ClockStep>>("steps");
        QTest::addColumn<QStringList>("events");

        const QDate thursday(2024, 11, 14), friday(2024, 11, 15), saturday(2024, 11, 16);
        QTest::newRow("set back 10 min over an alert")
            << QStringList{QStringLiteral("14/11/24;08:30;Rendez-vous"),
                           QStringLiteral("jours;08:40;Plus tard")}
            << QString() << paris(thursday, 8, 29, 1)
            << QList<ClockStep>{{ClockStep::RunUntil, paris(thursday, 8, 35, 1)},
                                {ClockStep::SetTo, paris(thursday, 8, 25, 1)},
                                {ClockStep::RunUntil, paris(thursday, 8, 50, 1)}}
            << QStringList{QStringLiteral("Rendez-vous 14/11 08:30:00 CET"),
                           QStringLiteral("Plus tard 14/11 08:40:00 CET")};
        QTest::newRow("set back across midnight")
            << QStringList{QStringLiteral("jours;23:58;Chaque soir"),
                           QStringLiteral("samedis;00:02;Samedi matin"),
                           QStringLiteral("16/11/24;00:10;Après")}
            << QStringLiteral("00") << paris(friday, 23, 50, 1)
            << QList<ClockStep>{{ClockStep::RunUntil, paris(saturday, 0, 5, 1)},
                                {ClockStep::SetTo, paris(friday, 23, 55, 1)},
                                {ClockStep::RunUntil, paris(saturday, 0, 15, 1)}}
            << QStringList{QStringLiteral("Chaque soir 15/11 23:58:00 CET"),
                           QStringLiteral("horloge 16/11 00:00:00 CET"),
                           QStringLiteral("Samedi matin 16/11 00:02:00 CET"),
                           QStringLiteral("Après 16/11 00:10:00 CET")};

        QTest::newRow("started an hour ahead, set right after 70 s")
            << QStringList{QStringLiteral("14/11/24;14:38;Rendez-vous"), QStringLiteral("jours;15:36;Goûter")}
            << QStringLiteral("30") << paris(thursday, 15, 35, 1)
            << QList<ClockStep>{{ClockStep::RunUntil, paris(thursday, 15, 36, 1, 10)},
                                {ClockStep::SetTo, paris(thursday, 14, 36, 1, 10)},
                                {ClockStep::RunUntil, paris(thursday, 15, 40, 1)}}
            << QStringList{QStringLiteral("Goûter 14/11 15:36:00 CET"),
                           QStringLiteral("Rendez-vous 14/11 14:38:00 CET"),
                           QStringLiteral("horloge 14/11 15:00:00 CET"),
                           QStringLiteral("horloge 14/11 15:30:00 CET")};
        QTest::newRow("set back 3 s over an alert's second")
            << QStringList{QStringLiteral("14/11/24;08:30;Rendez-vous")} << QStringLiteral("30")
            << paris(thursday, 8, 29, 1, 50)
            << QList<ClockStep>{{ClockStep::RunUntil, paris(thursday, 8, 30, 1, 2)},
                                {ClockStep::SetTo, paris(thursday, 8, 29, 1, 59)},
                                {ClockStep::RunUntil, paris(thursday, 8, 31, 1)}}
            << QStringList{QStringLiteral("horloge 14/11 08:30:00 CET"),
                           QStringLiteral("Rendez-vous 14/11 08:30:00 CET")};
        QTest::newRow("a record held twice, set back a minute")
            << QStringList{QStringLiteral("jours;08:30;Deux fois"), QStringLiteral("jours;08:30;Deux fois"),
                           QStringLiteral("jours;08:31;Après")}
            << QString() << paris(thursday, 8, 29, 1)
            << QList<ClockStep>{{ClockStep::RunUntil, paris(thursday, 8, 30, 1, 30)},
                                {ClockStep::SetTo, paris(thursday, 8, 29, 1, 30)},
                                {ClockStep::RunUntil, paris(thursday, 8, 32, 1)}}
            << QStringList{QStringLiteral("Deux fois 14/11 08:30:00 CET"),
                           QStringLiteral("Deux fois 14/11 08:30:00 CET"),
                           QStringLiteral("Après 14/11 08:31:00 CET")};
        QTest::newRow("started a year ahead, set right, then back 5 s")
            << QStringList{QStringLiteral("jours;08:30;Chaque jour")} << QString()
            << paris(thursday.addYears(1), 8, 29, 1)
            << QList<ClockStep>{{ClockStep::RunUntil, paris(thursday.addYears(1), 8, 30, 1, 3)},
                                {ClockStep::SetTo, paris(thursday, 8, 29, 1, 50)},
                                {ClockStep::RunUntil, paris(thursday, 8, 30, 1, 3)},
                                {ClockStep::SetTo, paris(thursday, 8, 29, 1, 58)},
                                {ClockStep::RunUntil, paris(thursday, 8, 31, 1)}}
            << QStringList{QStringLiteral("Chaque jour 14/11 08:30:00 CET"),
                           QStringLiteral("Chaque jour 14/11 08:30:00 CET")};

        const QDate autumn(2024, 10, 27);
        const QStringList autumnNight{QStringLiteral("27/10/24;02:00;Deux heures"),
                                      QStringLiteral("dimanches;02:30;Deux heures et demie"),
                                      QStringLiteral("jours;02:59;Presque trois heures"),
                                      QStringLiteral("27/10/24;03:00;Trois heures")};
        QTest::newRow("autumn, the repeated hour")
            << autumnNight << QStringLiteral("30") << paris(autumn, 1, 50, 2)
            << QList<ClockStep>{{ClockStep::RunUntil, paris(autumn, 3, 10, 1)}}
            << QStringList{QStringLiteral("horloge 27/10 02:00:00 CEST"),
                           QStringLiteral("Deux heures 27/10 02:00:00 CEST"),
                           QStringLiteral("horloge 27/10 02:30:00 CEST"),
                           QStringLiteral("Deux heures et demie 27/10 02:30:00 CEST"),
                           QStringLiteral("Presque trois heures 27/10 02:59:00 CEST"),
                           QStringLiteral("horloge 27/10 03:00:00 CET"),
                           QStringLiteral("Trois heures 27/10 03:00:00 CET")};
        QTest::newRow("autumn, started in the repeated hour")
            << autumnNight << QStringLiteral("30") << paris(autumn, 2, 15, 1)
            << QList<ClockStep>{{ClockStep::RunUntil, paris(autumn, 3, 10, 1)}}
            << QStringList{QStringLiteral("horloge 27/10 02:30:00 CET"),
                           QStringLiteral("Deux heures et demie 27/10 02:30:00 CET"),
                           QStringLiteral("Presque trois heures 27/10 02:59:00 CET"),
                           QStringLiteral("horloge 27/10 03:00:00 CET"),
                           QStringLiteral("Trois heures 27/10 03:00:00 CET")};

        const QDate spring(2024, 3, 31);
        QTest::newRow("spring, the skipped hour")
            << QStringList{QStringLiteral("31/03/24;01:59;Avant"),
                           QStringLiteral("jours;02:59;Presque trois heures"),
                           QStringLiteral("31/03/24;02:00;Deux heures"),
                           QStringLiteral("31/03/24;03:00;Trois heures"),
                           QStringLiteral("dimanches;02:30;Deux heures et demie"),
                           QStringLiteral("31/03/24;03:01;Après")}
            << QStringLiteral("30") << paris(spring, 1, 50, 1)
            << QList<ClockStep>{{ClockStep::RunUntil, paris(spring, 3, 40, 2)}}
            << QStringList{QStringLiteral("Avant 31/03 01:59:00 CET"),
                           QStringLiteral("horloge 31/03 03:00:00 CEST"),
                           QStringLiteral("Presque trois heures 31/03 03:00:00 CEST"),
                           QStringLiteral("Deux heures 31/03 03:00:00 CEST"),
                           QStringLiteral("Trois heures 31/03 03:00:00 CEST"),
                           QStringLiteral("Deux heures et demie 31/03 03:00:00 CEST"),
                           QStringLiteral("Après 31/03 03:01:00 CEST"),
                           QStringLiteral("horloge 31/03 03:30:00 CEST")};
        QTest::newRow("spring, every day at a time of the skipped hour")
            << QStringList{QStringLiteral("jours;02:30;Tous les jours")} << QString()
            << paris(spring.addDays(-1), 23, 0, 1)
            << QList<ClockStep>{{ClockStep::RunUntil, paris(spring.addDays(1), 3, 0, 2)}}
            << QStringList{QStringLiteral("Tous les jours 31/03 03:00:00 CEST"),
                           QStringLiteral("Tous les jours 01/04 02:30:00 CEST")};
    }

    void eachDateAndTimeFiresOnce() {
        QFETCH(QStringList, profile);
        QFETCH(QString, clockMinute);
        QFETCH(QDateTime, start);
        QFETCH(QList<ClockStep>, steps);
        QFETCH(QStringList, events);
        if (!parisRules())
            QSKIP("The time zone Europe/Paris is not installed");

        QList<AlertRow> rows;
        for (const QString& row : profile) {
            const QStringList fields = row.split(QLatin1Char(';'));
            rows.append({fields[0], fields[1], fields[2]});
        }
        writeProfile(rows);
        bed->state.ClockMinute = clockMinute.isEmpty() ? QStringLiteral("00") : clockMinute;
        scheduler->setClockOn(!clockMinute.isEmpty());
        QStringList happened;
        shower->whileOpen = [&](int index) {
            happened << shower->shown[index].alert.record.MessageField.trimmed() + QLatin1Char(' ') +
                            describe(bed->fake.clock.now());
        };
        connect(scheduler.get(), &Scheduler::clockDue, this,
                [&] { happened << QStringLiteral("horloge ") + describe(bed->fake.clock.now()); });

        startAt(start);
        for (const ClockStep& step : steps) {
            if (step.kind == ClockStep::RunUntil)
                runUntil(step.to);
            else
                setClockTo(step.to);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(happened, events);
    }

    void waitsForAPopupThatAnotherWindowOpened() {
        writeProfile(
            {{QStringLiteral("25/12/04"), QStringLiteral("08:30"), QStringLiteral("Après l'aperçu")}});
        startAt(at(8, 29, 59));
        shower->otherWindowsPopupOpen = true;
        wakeAt(at(8, 30, 0, 2));
        QVERIFY(shower->shown.isEmpty());
        QCOMPARE(scheduler->waitingAlerts(), 1);

        shower->otherWindowsPopupOpen = false;
        timer->requested = -1;
        scheduler->alertPopupClosed();
        QCOMPARE(timer->requested, 0);
        wakeAt(at(8, 30, 20));
        QCOMPARE(shower->messages(), QStringList{QStringLiteral("Après l'aperçu")});
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
