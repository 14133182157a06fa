#include "options/syncactions.h"
#include "support/manualwaketimer.h"
#include "support/profilewrites.h"
#include "support/testbed.h"
#include "support/testcalendarwork.h"

#include <QDeadlineTimer>
#include <QTest>

namespace {

const QString Address = QStringLiteral("http://127.0.0.1:8/cal/");

// The end of an asynchronous answer, waited for; nothing when none came.
template <typename Result>
std::optional<Result> waitFor(const std::function<void(std::function<void(const Result&)>)>& ask) {
    std::optional<Result> answer;
    ask([&](const Result& given) { answer = given; });
    QDeadlineTimer deadline(5000);
    while (!answer && !deadline.hasExpired())
        QTest::qWait(10);
    return answer;
}

} // namespace

// What the window "Synchronisation…" does for a profile, without the window: what the user sets is what
// the sync follows, no more syncs forgets the calendar and its password, the versions a conflict set aside
// come back.
class TestSyncActions : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBed> bed;
    std::unique_ptr<TestCalendarWork> calendars;
    std::unique_ptr<SyncService> active;

    std::unique_ptr<SyncActions> actionsFor(const QString& profile) {
        return std::make_unique<SyncActions>(bed->context, *active, calendars->work, bed->folder(), profile);
    }
    Refusable<SyncResult> syncNow(SyncActions& actions) {
        return waitFor<Refusable<SyncResult>>([&](auto done) { actions.syncNow(done); })
            .value_or(Refusal{QStringLiteral("no answer")});
    }
    // The calendar given: the server answers that the address is a calendar.
    Refusable<QUrl> apply(SyncActions& actions, const QString& user, const QString& password) {
        calendars->transport.answer(207, calendarFoundAnswer());
        return waitFor<Refusable<QUrl>>([&](auto done) { actions.apply(Address, user, password, done); })
            .value_or(Refusal{QStringLiteral("no answer")});
    }

private slots:
    void init() {
        bed = std::make_unique<TestBed>();
        bed->state.AppFolder = bed->folder() + QLatin1Char('/');
        bed->state.ProfileFileName = QStringLiteral("Marie.dvk");
        for (const QString& name : {QStringLiteral("Marie.dvk"), QStringLiteral("Travail.dvk")})
            QVERIFY(ProfileWrites::rows(bed->fake.files, bed->file(name), {{"jours", "08:00", "Café"}}));
        calendars = std::make_unique<TestCalendarWork>(bed->fake.files, bed->fake.clock, bed->folder());
        active = std::make_unique<SyncService>(
            SyncService::Parts{bed->fake.files, bed->fake.clock, bed->fake.wallClockWatch, calendars->work},
            std::make_unique<ManualWakeTimer>());
        active->follow(bed->file(QStringLiteral("Marie.dvk")), SyncService::Start::WhenAsked);
    }

    // A calendar given to a profile that is not in use, after a first try without one: the next sync goes
    // to that calendar.
    void anotherProfileSyncsWithTheCalendarJustGiven() {
        auto actions = actionsFor(QStringLiteral("Travail.dvk"));
        Refusable<SyncResult> result = syncNow(*actions);
        QVERIFY(result.refused());
        QCOMPARE(result.refusal().cause, Refusal::Cause::Refused);
        QVERIFY(calendars->transport.requests.isEmpty());

        QCOMPARE(apply(*actions, {}, {}).value(), QUrl(Address));
        calendars->transport.answer(503, {}, {{"Retry-After", "60"}});
        result = syncNow(*actions);
        QVERIFY(result.refused());
        QCOMPARE(result.refusal().cause, Refusal::Cause::Temporary);
        QCOMPARE(calendars->transport.requests.size(), 2);
        QVERIFY(actions->state().has_value());
        QCOMPARE(actions->state()->calendar, QUrl(Address));
    }

    // An address where no calendar is found keeps nothing: what was set stays as it was.
    void aCalendarNotFoundChangesNothing() {
        auto actions = actionsFor(QStringLiteral("Marie.dvk"));
        QVERIFY(apply(*actions, {}, {}));
        const QByteArray before =
            bed->fake.files.readAll(SyncState::pathFor(bed->file(QStringLiteral("Marie.dvk")))).value();
        calendars->transport.answer(401).answer(401);
        const std::optional<Refusable<QUrl>> found = waitFor<Refusable<QUrl>>(
            [&](auto done) { actions->apply(QStringLiteral("http://127.0.0.1:8/autre/"), {}, {}, done); });
        QVERIFY(found && found->refused());
        QVERIFY2(found->reason().endsWith(QStringLiteral("Rien n'a changé.")), qPrintable(found->reason()));
        QCOMPARE(bed->fake.files.readAll(SyncState::pathFor(bed->file(QStringLiteral("Marie.dvk")))).value(),
                 before);
    }

    // No more syncs: the state and the password go, the alerts stay, and the program's sync of the
    // profile in use stops asking the server.
    void stoppingForgetsTheCalendarAndItsPassword() {
        auto actions = actionsFor(QStringLiteral("Marie.dvk"));
        QVERIFY(apply(*actions, QStringLiteral("marie"), QStringLiteral("sésame")));
        QCOMPARE(calendars->secrets.passwords.size(), 1);
        const QByteArray alerts = bed->fake.files.readAll(bed->file(QStringLiteral("Marie.dvk"))).value();

        const std::optional<Done> stopped = waitFor<Done>([&](auto done) { actions->stop(done); });
        QVERIFY(stopped && *stopped);
        QVERIFY(calendars->secrets.passwords.isEmpty());
        QVERIFY(!actions->state().has_value());
        QCOMPARE(bed->fake.files.readAll(bed->file(QStringLiteral("Marie.dvk"))).value(), alerts);
        const Refusable<SyncResult> result = syncNow(*actions);
        QVERIFY(result.refused());
        QCOMPARE(calendars->transport.requests.size(), 1); // the search of the calendar
        QCOMPARE(actions->describe(actions->state()),
                 QStringLiteral("Ce profil n'est synchronisé avec aucun agenda."));
    }

    // The local versions that conflicts set aside go back as new alerts, once.
    void setAsideVersionsComeBack() {
        const QString profile = bed->file(QStringLiteral("Marie.dvk"));
        SyncState state;
        state.address = Address;
        state.kept = {{AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("09:30"),
                                              QStringLiteral("Réunion")),
                       bed->fake.clock.now()}};
        QVERIFY(state.save(bed->fake.files, profile));
        auto actions = actionsFor(QStringLiteral("Marie.dvk"));
        QVERIFY(actions->describe(actions->state()).contains(QStringLiteral("Réunion")));

        QVERIFY(actions->restoreSetAside());
        const Refusable<ProfileContents> contents = bed->profile(QStringLiteral("Marie.dvk")).read();
        QVERIFY(contents);
        QCOMPARE(contents->records.size(), 2);
        QVERIFY(actions->state()->kept.isEmpty());
        QVERIFY(actions->restoreSetAside());
        QCOMPARE(bed->profile(QStringLiteral("Marie.dvk")).read()->records.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSyncActions)
#include "tst_syncactions.moc"
