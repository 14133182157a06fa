#include "platform/fake/fakeplatform.h"
#include "support/fakedavtransport.h"
#include "support/fakesecretstore.h"
#include "support/manualwaketimer.h"
#include "support/profilewrites.h"
#include "sync/syncservice.h"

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
    FakeSecretStore secrets;
    FakeDavTransport transport; // shared by every sync: its script says what the server answers
    QStringList credentials;    // "user:password" of each sync
    ManualWakeTimer* timer = nullptr;

    QString profile() const { return folder.filePath(QStringLiteral("Marie.dvk")); }

    std::unique_ptr<SyncService> service() {
        auto wake = std::make_unique<ManualWakeTimer>();
        timer = wake.get();
        return std::make_unique<SyncService>(
            SyncService::Parts{
                files, clock, secrets,
                [this](const QString& user, const QString& password, const QUrl&, const QString&) {
                    credentials << user + QLatin1Char(':') + password;
                    return std::unique_ptr<DavTransport>(new Forwarding(transport));
                },
                folder.path()},
            std::move(wake));
    }

    // A transport for one sync that sends on the test's.
    class Forwarding final : public DavTransport {
    public:
        explicit Forwarding(DavTransport& to) : to_(to) {}
        void send(const DavRequest& request, QObject* context, Callback done) override {
            to_.send(request, context, std::move(done));
        }

    private:
        DavTransport& to_;
    };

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
        transport.requests.clear();
        transport.script.clear();
        credentials.clear();
        secrets.passwords.clear();
    }

    // A profile without a calendar: nothing runs, nothing waits to run.
    void aProfileWithoutCalendarCostsNothing() {
        auto sync = service();
        QSignalSpy started(sync.get(), &SyncService::started);
        sync->follow(profile());
        QVERIFY(!timer->armed);
        QTest::qWait(50);
        QCOMPARE(started.count(), 0);
        QVERIFY(transport.requests.isEmpty());
    }

    // At once when followed, then every five minutes; nothing changed there, nothing changes here.
    void itSyncsAtOnceThenEveryFiveMinutes() {
        link();
        transport.answer(207, stateAnswer("t1")).answer(207, stateAnswer("t1"));
        auto sync = service();
        QSignalSpy finished(sync.get(), &SyncService::finished);
        sync->follow(profile());
        QVERIFY(finished.wait());
        QVERIFY(timer->armed);
        QCOMPARE(timer->requested, qint64(SyncService::PollMs));
        clock.advanceMs(SyncService::PollMs);
        timer->fire();
        QVERIFY(finished.wait());
        QCOMPARE(transport.requests.size(), 2);
        // One transport for both: it keeps the server's challenge and its connection.
        QCOMPARE(credentials, QStringList{":"});
    }

    // A change of the profile, whoever made it: a sync a few seconds later.
    void aChangeOfTheProfileIsSyncedSoon() {
        link();
        transport.answer(207, stateAnswer("t1"));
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
        transport.answer(503, {}, {{"Retry-After", "600"}});
        auto sync = service();
        QSignalSpy finished(sync.get(), &SyncService::finished);
        sync->follow(profile());
        QVERIFY(finished.wait());
        QCOMPARE(timer->requested, qint64(600 * 1000));
        transport.answer(207, stateAnswer("t1"));
        std::optional<Refusable<SyncResult>> asked;
        sync->syncNow([&](const Refusable<SyncResult>& result) { asked = result; });
        QTRY_VERIFY(asked.has_value());
        QVERIFY(*asked);
    }

    // Asked again while a sync runs: the second comes after the first, and each caller hears its own.
    void oneSyncAtATime() {
        link();
        transport.answer(207, stateAnswer("t1")).answer(207, stateAnswer("t1"));
        auto sync = service();
        sync->follow(profile(), SyncService::Start::WhenAsked);
        int first = 0, second = 0;
        sync->syncNow([&](const Refusable<SyncResult>&) { ++first; });
        QVERIFY(sync->isRunning());
        sync->syncNow([&](const Refusable<SyncResult>&) {
            QCOMPARE(first, 1);
            ++second;
        });
        QTRY_COMPARE(second, 1);
        QCOMPARE(transport.requests.size(), 2);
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
        QVERIFY(transport.requests.isEmpty());

        secrets.passwords.insert(
            SyncService::accountOf(QStringLiteral("marie"), QStringLiteral("https://dav.example.org/cal/")),
            QStringLiteral("sésame"));
        transport.answer(207, stateAnswer("t1"));
        result.reset();
        sync->syncNow([&](const Refusable<SyncResult>& ended) { result = ended; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(*result);
        QCOMPARE(credentials, QStringList{"marie:sésame"});
    }
};

QTEST_GUILESS_MAIN(TestSyncService)
#include "tst_syncservice.moc"
