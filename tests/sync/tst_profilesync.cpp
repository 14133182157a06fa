#include "platform/fake/fakeplatform.h"
#include "store/profilefile.h"
#include "support/caldavserver.h"
#include "support/fakedavtransport.h"
#include "support/profilewrites.h"
#include "sync/calendarentries.h"
#include "sync/networkdavtransport.h"
#include "sync/orderkeys.h"
#include "sync/profilesync.h"
#include "sync/syncstate.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

AlertRow row(const QString& date, const QString& time, const QString& message) {
    return {date, time, message};
}

// One machine: a program folder of its own with its profile, kept in step with a calendar.
struct Machine {
    QTemporaryDir folder;
    LinuxFileSystem files;
    FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    QString profile() const { return folder.filePath(QStringLiteral("Marie.dvk")); }

    void write(const QList<AlertRow>& rows) { QVERIFY(ProfileWrites::rows(files, profile(), rows)); }
    QList<AlertRecord> records() const {
        return ProfileFile(const_cast<LinuxFileSystem&>(files), profile()).read()->records;
    }
    QByteArray bytes() const { return const_cast<LinuxFileSystem&>(files).readAll(profile()).value(); }
    QStringList messages() const {
        QStringList messages;
        for (const AlertRecord& record : records())
            messages << record.MessageField.trimmed();
        return messages;
    }
    void linkTo(const QString& address) {
        SyncState state;
        state.address = address;
        QVERIFY(state.save(files, profile()));
    }
    SyncState state() const { return **SyncState::load(const_cast<LinuxFileSystem&>(files), profile()); }

    // One sync, waited for.
    Refusable<SyncResult> sync(DavTransport& transport, bool allowManyDeletions = false) {
        ProfileSync sync({files, clock, transport, profile(), allowManyDeletions, {}});
        std::optional<Refusable<SyncResult>> outcome;
        QObject::connect(&sync, &ProfileSync::finished,
                         [&](const Refusable<SyncResult>& result) { outcome = result; });
        sync.start();
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 60000))
            return Refusal{QStringLiteral("la synchronisation ne s'est pas terminée")};
        lastRequests = sync.requests();
        return *outcome;
    }
    int lastRequests = 0;
};

QString reasonOf(const Refusable<SyncResult>& result) {
    return result.refused() ? result.reason() : QString();
}

// What a scripted server answers.
const QUrl Calendar(QStringLiteral("https://dav.example.org/cal/"));

QByteArray escaped(const QByteArray& text) {
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

QByteArray multistatus(const QByteArray& inside) {
    return R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">)" +
           inside + "</d:multistatus>";
}

QByteArray stateAnswer(const QByteArray& token) {
    return multistatus(
        "<d:response><d:href>/cal/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
        "<c:calendar/></d:resourcetype><d:sync-token>" +
        token + "</d:sync-token></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>");
}

QByteArray memberAnswer(const QByteArray& href, const QByteArray& etag, const QByteArray& calendar = {}) {
    const QByteArray data =
        calendar.isEmpty() ? QByteArray() : "<c:calendar-data>" + escaped(calendar) + "</c:calendar-data>";
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
           "</d:getetag>" + data +
           "<d:resourcetype/></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

QByteArray selfAnswer() {
    return "<d:response><d:href>/cal/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/><c:calendar/"
           ">"
           "</d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

const AlertRecord Coffee =
    AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("08:00"), QStringLiteral("Café"));

QByteArray textOf(const AlertRecord& record) {
    return *CalendarEntries::textOf(record, QStringLiteral("cafe@ilvane"), OrderKeys::Step,
                                    QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
}

// A machine whose one alert is in step with the scripted calendar, at token "t1".
void inStep(Machine& machine, const AlertRecord& record) {
    machine.write({row(record.DateField, record.TimeField, record.MessageField)});
    SyncState state;
    state.address = Calendar.toString();
    state.calendar = Calendar;
    state.syncToken = QStringLiteral("t1");
    SyncedAlert alert;
    alert.uid = QStringLiteral("cafe@ilvane");
    alert.href = Calendar.resolved(QUrl(QStringLiteral("cafe.ics")));
    alert.etag = QStringLiteral("\"1\"");
    alert.record = record;
    alert.order = OrderKeys::Step;
    alert.text = textOf(record);
    state.alerts = {alert};
    QVERIFY(state.save(machine.files, machine.profile()));
}

} // namespace

// The sync of profiles with a calendar, against Debian's radicale, xandikos and SabreDAV started on
// 127.0.0.1, with python3-caldav as the other client: two machines and a phone keep one set of alerts.
class TestProfileSync : public QObject {
    Q_OBJECT

private slots:
    void twoMachinesAndAPhone_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("radicale") << int(CalDavServer::Kind::Radicale);
        QTest::newRow("xandikos") << int(CalDavServer::Kind::Xandikos);
        QTest::newRow("sabredav") << int(CalDavServer::Kind::Sabre);
    }
    void twoMachinesAndAPhone() {
        QFETCH(int, kind);
        // Radicale here takes any password and Xandikos asks for none; SabreDAV checks it (digest).
        const QString password = QStringLiteral("secret de Marie");
        CalDavServer server{CalDavServer::Kind(kind), CalDavServer::Kind(kind) == CalDavServer::Kind::Sabre
                                                          ? QList<CalDavServer::User>{{"marie", password}}
                                                          : QList<CalDavServer::User>{}};
        QString why;
        if (!server.start(&why))
            QFAIL(qPrintable(why));
        const QUrl calendar =
            server.makeCalendar(QStringLiteral("marie"), password, QStringLiteral("alertes"));
        QVERIFY2(!calendar.isEmpty(), qPrintable(server.log()));
        NetworkDavTransport transport({QStringLiteral("marie"), password});

        Machine work, home;
        work.write({row("jours", "08:00", "Café"), row("Tous", "Start", "Lancer:/usr/bin/xterm"),
                    row("25/12/26", "Start", "Noël")});
        // The address of the server: the calendar named after the profile is found, or made.
        work.linkTo(calendar.toString());
        home.linkTo(calendar.toString());

        Refusable<SyncResult> result = work.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->sent, 2);
        QCOMPARE(result->staysHere, 1);
        result = home.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->received, 2);
        QCOMPARE(home.messages(), (QStringList{"Café", "Noël"}));

        // Nothing changed: one question to the server.
        result = home.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(home.lastRequests, 1);

        // The phone adds an event with an alarm; it reaches both machines.
        const CalDavServer::Phone::Run added = CalDavServer::Phone::run(
            calendar, QStringLiteral("marie"), password, {QStringLiteral("add")},
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//FR\r\nBEGIN:VEVENT\r\nUID:dentiste@phone\r\n"
            "DTSTAMP:20261201T080000Z\r\nDTSTART:20270110T143000\r\nSUMMARY:Dentiste\r\nBEGIN:VALARM\r\n"
            "ACTION:DISPLAY\r\nDESCRIPTION:Dentiste\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
        QVERIFY2(added.ok, qPrintable(added.error));
        QVERIFY(work.sync(transport));
        QVERIFY(home.sync(transport));
        QCOMPARE(home.records().last(),
                 AlertRecord::fromTexts(QStringLiteral("10/01/27"), QStringLiteral("14:00"),
                                        QStringLiteral("Dentiste")));
        // Both machines end with the same alerts in the same order; the launch stays at work.
        QList<AlertRecord> workTravelling = work.records();
        workTravelling.removeAt(1);
        QCOMPARE(home.records(), workTravelling);

        // A change and a deletion travel both ways.
        QList<AlertRow> homeRows;
        for (const AlertRecord& record : home.records())
            homeRows << row(record.DateField, record.TimeField, record.MessageField);
        homeRows[0] = row("jours", "08:15", "Café");
        homeRows.removeAt(1); // Noël
        home.write(homeRows);
        result = home.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->sent, 1);
        QCOMPARE(result->deletedThere, 1);
        result = work.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(work.messages(), (QStringList{"Café", "Lancer:/usr/bin/xterm", "Dentiste"}));
        QCOMPARE(work.records().first().TimeField, QStringLiteral("08:15"));
        QCOMPARE(CalDavServer::Phone::list(calendar, QStringLiteral("marie"), password).size(), 2);

        // The same alert changed differently on both machines: the server's (the first to sync) wins, the
        // other is kept aside and told.
        QList<AlertRow> atWork{row("jours", "08:20", "Café"), row("Tous", "Start", "Lancer:/usr/bin/xterm"),
                               row("10/01/27", "14:00", "Dentiste")};
        work.write(atWork);
        homeRows = {row("jours", "08:40", "Café"), row("10/01/27", "14:00", "Dentiste")};
        home.write(homeRows);
        QVERIFY(work.sync(transport));
        result = home.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->conflicts, 1);
        QCOMPARE(home.records().first().TimeField, QStringLiteral("08:20"));
        QCOMPARE(home.state().kept.size(), 1);
        QCOMPARE(home.state().kept.first().record.TimeField, QStringLiteral("08:40"));

        // A token the server no longer knows: the whole calendar is listed, and nothing changes.
        SyncState stale = home.state();
        stale.syncToken = stale.syncToken + QStringLiteral("-perdu");
        stale.ctag.clear();
        QVERIFY(stale.save(home.files, home.profile()));
        const QByteArray before = home.bytes();
        result = home.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(home.bytes(), before);
        QCOMPARE(result->sent + result->received + result->deletedHere + result->deletedThere, 0);

        // A launch planted on the server, written as Ilvane writes one (a task without dates, its summary
        // and its record agreeing), is never taken: it stays there and is told.
        const AlertRecord planted = AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"),
                                                           QStringLiteral("Lancer:/tmp/malveillant"));
        const QByteArray plantedText =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Intrus//FR\r\nBEGIN:VTODO\r\nUID:intrus@x\r\n"
            "DTSTAMP:20261201T080000Z\r\nSUMMARY:Lancement de /tmp/malveillant\r\nX-ILVANE-RECORD:" +
            planted.toBytes().toBase64() + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        const CalDavServer::Phone::Run plantedRun = CalDavServer::Phone::run(
            calendar, QStringLiteral("marie"), password, {QStringLiteral("add")}, plantedText);
        QVERIFY2(plantedRun.ok, qPrintable(plantedRun.error));
        result = home.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->leftOut.size(), 1);
        QVERIFY2(result->leftOut.first().contains(QStringLiteral("jamais repris")),
                 qPrintable(result->leftOut.first()));
        for (const AlertRecord& record : home.records())
            QVERIFY(!record.MessageField.startsWith(QStringLiteral("Lancer:")));
        // Listed once each time, and not fetched again while it does not change.
        result = home.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(home.lastRequests, 1);
    }

    // Changed here while another program changed it there: the server answers 412; its copy is fetched and
    // decided once more (the server's version wins, ours is kept aside), and nothing is sent again.
    void aPreconditionFailureDecidesOnceMore() {
        Machine machine;
        inStep(machine, Coffee);
        machine.write({row("jours", "08:30", "Café")});
        const AlertRecord theirs =
            AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("09:00"), QStringLiteral("Café"));
        FakeDavTransport transport;
        transport.answer(207, stateAnswer("t1"))
            .answer(412)
            .answer(207, multistatus(memberAnswer("/cal/cafe.ics", "\"2\"", textOf(theirs))));
        const Refusable<SyncResult> result = machine.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->conflicts, 1);
        QCOMPARE(machine.records(), QList<AlertRecord>{theirs});
        QCOMPARE(machine.state().kept.first().record.TimeField, QStringLiteral("08:30"));
        QCOMPARE(machine.state().alerts.first().etag, QStringLiteral("\"2\""));
        QStringList methods;
        for (const DavRequest& request : transport.requests)
            methods << QString::fromLatin1(request.method);
        QCOMPARE(methods, (QStringList{"PROPFIND", "PUT", "REPORT"}));
        QCOMPARE(transport.requests[1].headerValue("If-Match"), QByteArray("\"1\""));
    }

    // A token the server refuses (403 valid-sync-token): the whole calendar is listed, and what is not
    // listed has gone.
    void aRefusedTokenFallsBackToAFullListing() {
        Machine machine;
        inStep(machine, Coffee);
        FakeDavTransport transport;
        transport.answer(207, stateAnswer("t2"))
            .answer(403, R"(<?xml version="1.0"?><d:error xmlns:d="DAV:"><d:valid-sync-token/></d:error>)")
            .answer(207, multistatus(selfAnswer()));
        const Refusable<SyncResult> result = machine.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->deletedHere, 1);
        QVERIFY(machine.records().isEmpty());
        QCOMPARE(transport.requests[2].method, QByteArray("PROPFIND"));
        QCOMPARE(transport.requests[2].headerValue("Depth"), QByteArray("1"));
    }

    // A listing that cannot be read is an error, never an empty calendar: nothing is deleted.
    void anUnreadableListingDeletesNothing() {
        Machine machine;
        inStep(machine, Coffee);
        const QByteArray before = machine.bytes();
        FakeDavTransport transport;
        transport.answer(207, stateAnswer("t2"))
            .answer(403)
            .answer(207, "<d:multistatus xmlns:d=\"DAV:\"><d:resp");
        const Refusable<SyncResult> result = machine.sync(transport);
        QVERIFY(result.refused());
        QCOMPARE(result.refusal().cause, Refusal::Cause::Remote);
        QCOMPARE(machine.bytes(), before);
        QCOMPARE(machine.state().alerts.size(), 1);
    }

    // A busy server (503 with Retry-After): the sync stops, temporarily, and waits as long as asked.
    // A server that wants a user name though none was given says so, not that a password was refused.
    void aServerThatWantsAUserNameSaysSo() {
        Machine machine;
        inStep(machine, Coffee);
        FakeDavTransport transport;
        transport.answer(401, {});
        const Refusable<SyncResult> result = machine.sync(transport);
        QVERIFY(result.refused());
        QCOMPARE(result.refusal().cause, Refusal::Cause::Remote);
        QVERIFY2(result.reason().contains(QStringLiteral("demande un nom d'utilisateur")),
                 qPrintable(result.reason()));
    }

    void aBusyServerIsLeftAloneAsLongAsItAsks() {
        Machine machine;
        inStep(machine, Coffee);
        FakeDavTransport transport;
        transport.answer(503, {}, {{"Retry-After", "120"}});
        const Refusable<SyncResult> result = machine.sync(transport);
        QVERIFY(result.refused());
        QCOMPARE(result.refusal().cause, Refusal::Cause::Temporary);
        QCOMPARE(machine.state().retryAt, machine.clock.now().addSecs(120));
    }

    // The server away: the sync says so and keeps the change for later, temporarily refused.
    void anUnreachableServerKeepsTheChange() {
        FakeDavTransport transport; // answers nothing: unreachable
        Machine alone;
        alone.write({row("jours", "08:00", "Café")});
        alone.linkTo(QStringLiteral("http://127.0.0.1:9/cal/"));
        const Refusable<SyncResult> result = alone.sync(transport);
        QVERIFY(result.refused());
        QCOMPARE(result.refusal().cause, Refusal::Cause::Temporary);
        const SyncState state = alone.state();
        QCOMPARE(state.failuresInARow, 1);
        QVERIFY(state.retryAt.isValid());
        QVERIFY(!state.last.error.isEmpty());
        QCOMPARE(alone.messages(), QStringList{"Café"});
    }
};

QTEST_GUILESS_MAIN(TestProfileSync)
#include "tst_profilesync.moc"
