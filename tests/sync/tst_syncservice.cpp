#include "platform/fake/fakeplatform.h"
#include "support/manualwaketimer.h"
#include "support/profilewrites.h"
#include "support/testcalendarwork.h"
#include "sync/helpercalendarwork.h"
#include "sync/retrydelay.h"
#include "sync/syncservice.h"
#include "sync/syncsettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray stateAnswer(const QByteArray& token) {
    return R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">)"
           "<d:response><d:href>/cal/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/><c:calendar/"
           ">"
           "</d:resourcetype><d:sync-token>" +
           token +
           "</d:sync-token></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
           "</d:multistatus>";
}

} // namespace

// When the running program syncs the profile in use: at once, after a change of the profile, every five
// minutes, after a wait the server asked for; never while the profile has no calendar.
class TestSyncService : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    LinuxFileSystem files;
    FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    std::unique_ptr<TestCalendarWork> calendars;
    FakeWallClockWatch wallClock;
    ManualWakeTimer* timer = nullptr;

    QString profile() const { return folder.filePath(QStringLiteral("Marie.dvk")); }
    FakeDavTransport& transport() { return calendars->transport; }

    std::unique_ptr<SyncService> service() {
        auto wake = std::make_unique<ManualWakeTimer>();
        timer = wake.get();
        return std::make_unique<SyncService>(SyncService::Parts{files, clock, wallClock, calendars->work},
                                             std::move(wake));
    }

    void link(const QString& user = {}) {
        SyncState state;
        state.address = QStringLiteral("https://dav.example.org/cal/");
        state.calendar = QUrl(state.address);
        state.user = user;
        state.syncToken = QStringLiteral("t1");
        QVERIFY(state.save(files, profile()));
    }

private slots:
    void init() {
        QVERIFY(ProfileWrites::rows(files, profile(), {}));
        QFile::remove(SyncState::pathFor(profile()));
        calendars = std::make_unique<TestCalendarWork>(files, clock, folder.path());
    }

    // A profile without a calendar: nothing runs, nothing waits to run.
    void aProfileWithoutCalendarCostsNothing() {
        auto sync = service();
        QSignalSpy finished(sync.get(), &SyncService::finished);
        sync->follow(profile());
        QVERIFY(!timer->armed);
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
        QVERIFY(transport().requests.isEmpty());
    }

    // At once when followed, then every five minutes; nothing changed there, nothing changes here.
    void itSyncsAtOnceThenEveryFiveMinutes() {
        link();
        transport().answer(207, stateAnswer("t1")).answer(207, stateAnswer("t1"));
        auto sync = service();
        QSignalSpy finished(sync.get(), &SyncService::finished);
        sync->follow(profile());
        QVERIFY(finished.wait());
        QVERIFY(timer->armed);
        QCOMPARE(timer->requested, qint64(SyncService::PollMs));
        clock.advanceMs(SyncService::PollMs);
        timer->fire();
        QVERIFY(finished.wait());
        QCOMPARE(transport().requests.size(), 2);
    }

    // A change of the profile, whoever made it: a sync a few seconds later.
    void aChangeOfTheProfileIsSyncedSoon() {
        link();
        transport().answer(207, stateAnswer("t1"));
        auto sync = service();
        QSignalSpy finished(sync.get(), &SyncService::finished);
        sync->follow(profile());
        QVERIFY(finished.wait());
        QVERIFY(ProfileWrites::rows(files, profile(), {{"jours", "08:00", "Café"}}));
        QTRY_COMPARE(timer->requested, qint64(SyncService::SoonMs));
    }

    // The server asked to wait: no automatic sync before then; the user's own may come at any time.
    void aServerThatAskedToWaitIsLeftAlone() {
        link();
        transport().answer(503, {}, {{"Retry-After", "600"}});
        auto sync = service();
        QSignalSpy finished(sync.get(), &SyncService::finished);
        sync->follow(profile());
        QVERIFY(finished.wait());
        QCOMPARE(timer->requested, qint64(600 * 1000));
        transport().answer(207, stateAnswer("t1"));
        std::optional<Refusable<SyncResult>> asked;
        sync->syncNow([&](const Refusable<SyncResult>& result) { asked = result; });
        QTRY_VERIFY(asked.has_value());
        QVERIFY(*asked);
    }

    // The server asked to wait, then the wall clock jumps (the machine slept, the clock was set): while the
    // sync that hears the answer still runs, or once it has ended. Still no automatic sync before the wait
    // is over.
    void aServerThatAskedToWaitIsLeftAloneAfterAClockJump_data() {
        QTest::addColumn<bool>("whileTheSyncRuns");
        QTest::newRow("after the answer") << false;
        QTest::newRow("while the sync runs") << true;
    }
    void aServerThatAskedToWaitIsLeftAloneAfterAClockJump() {
        QFETCH(bool, whileTheSyncRuns);
        link();
        transport().answer(503, {}, {{"Retry-After", "600"}}).answer(207, stateAnswer("t1"));
        auto sync = service();
        QSignalSpy finished(sync.get(), &SyncService::finished);
        sync->follow(profile());
        if (whileTheSyncRuns)
            wallClock.jump();
        QVERIFY(finished.wait());
        QCOMPARE(transport().requests.size(), 1);
        const QDateTime waitEnds = clock.now().addSecs(600);

        // Back from a sleep of five minutes.
        clock.advanceMs(5 * 60 * 1000);
        clock.steadyLag += 5 * 60 * 1000;
        wallClock.jump();
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(transport().requests.size(), 1);
        QVERIFY(timer->armed);
        QCOMPARE(timer->requested, clock.now().msecsTo(waitEnds));

        // The wait is over: the sync comes.
        clock.set(waitEnds);
        timer->fire();
        QVERIFY(finished.wait());
        QCOMPARE(transport().requests.size(), 2);
    }

    // Back from a sleep, nothing to wait for: a sync at once, the poll being late.
    void aClockJumpBringsASyncAtOnce() {
        link();
        transport().answer(207, stateAnswer("t1")).answer(207, stateAnswer("t1"));
        auto sync = service();
        QSignalSpy finished(sync.get(), &SyncService::finished);
        sync->follow(profile());
        QVERIFY(finished.wait());
        clock.advanceMs(60 * 60 * 1000);
        clock.steadyLag += 60 * 60 * 1000;
        wallClock.jump();
        QVERIFY(finished.wait());
        QCOMPARE(transport().requests.size(), 2);
    }

    // A refusal that waiting will not mend (a password refused, an address that is no calendar): no more
    // automatic syncs until the user acts; the user's own may come at any time.
    void aRefusalThatWaitingWillNotMendWaitsForTheUser() {
        link();
        transport().answer(401);
        auto sync = service();
        QSignalSpy finished(sync.get(), &SyncService::finished);
        sync->follow(profile());
        QVERIFY(finished.wait());
        QVERIFY(!timer->armed);
        QVERIFY(ProfileWrites::rows(files, profile(), {{"jours", "08:00", "Café"}}));
        QTest::qWait(100);
        QVERIFY(!timer->armed);
        // The user's sync lists the calendar and sends the alert written meanwhile.
        transport().answer(207, stateAnswer("t1")).answer(201, {}, {{"ETag", "\"n1\""}});
        std::optional<Refusable<SyncResult>> asked;
        sync->syncNow([&](const Refusable<SyncResult>& result) { asked = result; });
        QTRY_VERIFY(asked.has_value());
        QVERIFY2(*asked, qPrintable(asked->refused() ? asked->reason() : QString()));
        QVERIFY(timer->armed);
    }

    // Asked again while a sync runs: the second comes after the first, and each caller hears its own.
    void oneSyncAtATime() {
        link();
        transport().answer(207, stateAnswer("t1")).answer(207, stateAnswer("t1"));
        auto sync = service();
        sync->follow(profile(), SyncService::Start::WhenAsked);
        int first = 0, second = 0;
        sync->syncNow([&](const Refusable<SyncResult>&) { ++first; });
        sync->syncNow([&](const Refusable<SyncResult>&) {
            QCOMPARE(first, 1);
            ++second;
        });
        QTRY_COMPARE(second, 1);
        QCOMPARE(transport().requests.size(), 2);
    }

    // The password comes from the secret store; none kept is said, and nothing is asked of the server.
    void thePasswordComesFromTheSecretStore() {
        link(QStringLiteral("marie"));
        auto sync = service();
        std::optional<Refusable<SyncResult>> result;
        sync->follow(profile(), SyncService::Start::WhenAsked);
        sync->syncNow([&](const Refusable<SyncResult>& ended) { result = ended; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->refused());
        QVERIFY(transport().requests.isEmpty());

        calendars->secrets.passwords.insert(
            SyncSettings::accountOf(QStringLiteral("marie"), QStringLiteral("https://dav.example.org/cal/")),
            QStringLiteral("sésame"));
        transport().answer(207, stateAnswer("t1"));
        result.reset();
        sync->syncNow([&](const Refusable<SyncResult>& ended) { result = ended; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(*result);
        QCOMPARE(calendars->credentials, QStringList{"marie:sésame"});
    }
};

// The sync's own process, ended badly: crashed, killed, or silent. The program hears of a failed sync and
// tries again after the usual waits; nothing else waits for it.
class TestSyncServiceWithItsHelper : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    LinuxFileSystem files;
    FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    FakeWallClockWatch wallClock;

    QString helper(const QByteArray& body) {
        const QString path = folder.filePath(QStringLiteral("ilvane-calendar"));
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n" + body + "\n") < 0)
            return {};
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void aSyncThatEndsBadlyIsToldAndTriedAgainLater_data() {
        QTest::addColumn<QByteArray>("helper");
        QTest::addColumn<QString>("told");
        QTest::newRow("crashed") << QByteArray("kill -SEGV $$") << "s'est arrêté brutalement";
        QTest::newRow("killed") << QByteArray("kill -KILL $$") << "s'est arrêté brutalement";
        QTest::newRow("silent") << QByteArray("exit 0") << "sans donner de réponse";
        QTest::newRow("past its time") << QByteArray("exec sleep 30") << "travaillait encore";
    }
    void aSyncThatEndsBadlyIsToldAndTriedAgainLater() {
        QFETCH(QByteArray, helper);
        QFETCH(QString, told);
        const QString profile = folder.filePath(QStringLiteral("Marie.dvk"));
        SyncState state;
        state.address = QStringLiteral("https://dav.example.org/cal/");
        QVERIFY(state.save(files, profile));
        HelperCalendarWork work(this->helper(helper), {2000, 2000});
        auto wake = std::make_unique<ManualWakeTimer>();
        ManualWakeTimer* timer = wake.get();
        SyncService sync({files, clock, wallClock, work}, std::move(wake));
        std::optional<Refusable<SyncResult>> result;
        sync.follow(profile, SyncService::Start::WhenAsked);
        sync.syncNow([&](const Refusable<SyncResult>& ended) { result = ended; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QVERIFY(result->refused());
        QCOMPARE(result->refusal().cause, Refusal::Cause::Temporary);
        QVERIFY2(result->reason().contains(told), qPrintable(result->reason()));
        QVERIFY(timer->armed);
        QCOMPARE(timer->requested, qint64(RetryDelay::kFirstSeconds) * 1000);
        // The helper wrote nothing: the window learns how the sync ended from the service.
        QVERIFY(sync.lastResult().has_value());
        QCOMPARE(sync.lastResult()->error, result->reason());
        QCOMPARE(sync.lastResult()->when, clock.now());
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    TestSyncService service;
    TestSyncServiceWithItsHelper helper;
    return QTest::qExec(&service, argc, argv) | QTest::qExec(&helper, argc, argv);
}
#include "tst_syncservice.moc"
