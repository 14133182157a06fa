#include "platform/fake/fakeplatform.h"
#include "store/profilefile.h"
#include "support/caldavserver.h"
#include "support/fakedavtransport.h"
#include "support/fakesecretstore.h"
#include "support/memorycaldavserver.h"
#include "support/syncmachine.h"
#include "sync/calendarentries.h"
#include "sync/networkdavtransport.h"
#include "sync/orderkeys.h"
#include "sync/profilesync.h"
#include "sync/synclock.h"
#include "sync/syncsettings.h"
#include "sync/syncstate.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

AlertRow row(const QString& date, const QString& time, const QString& message) {
    return {date, time, message};
}

// What a scripted server answers.
const QUrl Calendar(QStringLiteral("https://dav.example.org/cal/"));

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

QByteArray memberAnswer(const QByteArray& href, const QByteArray& etag) {
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
           "</d:getetag><d:resourcetype/></d:prop><d:status>HTTP/1.1 200 "
           "OK</d:status></d:propstat></d:response>";
}

QByteArray selfAnswer(const QByteArray& status = "HTTP/1.1 200 OK") {
    return "<d:response><d:href>/cal/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/><c:calendar/"
           ">"
           "</d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat><d:status>" +
           status + "</d:status></d:response>";
}

const AlertRecord Coffee =
    AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("08:00"), QStringLiteral("Café"));

AlertRecord daily(int minute, const QString& message) {
    return AlertRecord::fromTexts(QStringLiteral("jours"),
                                  QStringLiteral("08:%1").arg(minute, 2, 10, QLatin1Char('0')), message);
}

// A machine whose alerts are in step with the scripted calendar, at token "t1", each at "<n>.ics".
void inStep(SyncMachine& machine, const QList<AlertRecord>& records) {
    machine.write(records);
    SyncState state;
    state.address = Calendar.toString();
    state.calendar = Calendar;
    state.syncToken = QStringLiteral("t1");
    for (int i = 0; i < records.size(); ++i) {
        SyncedAlert alert;
        alert.uid = QStringLiteral("%1@ilvane").arg(i);
        alert.href = Calendar.resolved(QUrl(QStringLiteral("%1.ics").arg(i)));
        alert.etag = QStringLiteral("\"1\"");
        alert.digest = digestOf(records[i]);
        alert.order = (i + 1) * OrderKeys::Step;
        alert.position = i;
        state.alerts.append(alert);
    }
    QVERIFY(state.save(machine.files, machine.profile()));
}

// A machine with these alerts, linked to the calendar, after its first sync with it.
Refusable<SyncResult> syncedOnce(SyncMachine& machine, DavTransport& server,
                                 const QList<AlertRecord>& records) {
    machine.write(records);
    machine.linkTo(Calendar.toString());
    return machine.sync(server);
}

// An event another program wrote, as a phone does.
QByteArray phoneEvent(const QByteArray& uid, const QByteArray& summary,
                      const QByteArray& start = "20270110T143000") {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//FR\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20261201T080000Z\r\nDTSTART:" + start + "\r\nSUMMARY:" + summary +
           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

QStringList messagesOf(const QList<QByteArray>& texts) {
    QStringList messages;
    for (const QByteArray& text : texts) {
        const RemoteVersion version = CalendarEntries::versionOf({Calendar, {}, text});
        messages << (version.alert ? version.alert->MessageField.trimmed() : QStringLiteral("?"));
    }
    messages.sort();
    return messages;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

// The sync of profiles with a calendar: against Debian's radicale, xandikos and SabreDAV started on
// 127.0.0.1 with python3-caldav as the other client, and against a server in memory that lies, stalls and
// is cut.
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
        NetworkDavTransport transport({QStringLiteral("marie"), password, calendar});

        SyncMachine work, home;
        work.name = QStringLiteral("work");
        home.name = QStringLiteral("home");
        work.write({row("jours", "08:00", "Café"), row("Tous", "Start", "Lancer:/usr/bin/xterm"),
                    row("25/12/26", "Start", "Noël")});
        work.linkTo(calendar.toString());
        home.linkTo(calendar.toString());

        Refusable<SyncResult> result = work.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->sent, 2);
        QCOMPARE(result->staysHere, 1);
        QCOMPARE(result->calendar, calendar);
        result = home.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->received, 2);
        QCOMPARE(home.messages(), (QStringList{"Café", "Noël"}));

        // Nothing changed: one question to the server, and nothing written.
        const QByteArray stateBefore = home.stateBytes();
        result = home.sync(transport);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(home.lastMethods, QStringList{"PROPFIND"});
        QCOMPARE(home.stateBytes(), stateBefore);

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
        work.write({row("jours", "08:20", "Café"), row("Tous", "Start", "Lancer:/usr/bin/xterm"),
                    row("10/01/27", "14:00", "Dentiste")});
        home.write({row("jours", "08:40", "Café"), row("10/01/27", "14:00", "Dentiste")});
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
        QCOMPARE(home.lastMethods, QStringList{"PROPFIND"});
    }

    // Changed here while another program changed it there, between the sync's question and its write: the
    // server answers 412; its changes are read again and the plan decides (the server's version wins, ours
    // is kept aside), and nothing is sent again.
    void aPreconditionFailureGoesBackThroughThePlan() {
        MemoryCalDavServer server(Calendar);
        SyncMachine machine;
        QVERIFY(syncedOnce(machine, server, {Coffee}));
        machine.write({row("jours", "08:30", "Café")});
        const SyncedAlert coffee = machine.state().alerts.first();
        const AlertRecord theirs = AlertRecord::fromTexts("jours", "09:00", "Café");
        server.meanwhile = [&](const DavRequest& request) {
            if (request.method == "PUT" && server.meanwhile) {
                server.change(coffee.href, *CalendarEntries::textOf(theirs, coffee.uid, *coffee.order,
                                                                    machine.clock.now()));
                server.meanwhile = nullptr;
            }
        };
        const Refusable<SyncResult> result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->conflicts, 1);
        QCOMPARE(machine.records(), QList<AlertRecord>{theirs});
        QCOMPARE(machine.state().kept.size(), 1);
        QCOMPARE(machine.state().kept.first().record.TimeField, QStringLiteral("08:30"));
        QCOMPARE(machine.lastMethods, (QStringList{"PROPFIND", "PUT", "PROPFIND", "REPORT", "REPORT"}));
        QCOMPARE(machine.state().alerts.first().etag, server.entries().first().etag);
    }

    // An alert added here while the sync asks the server what changed: the plan reads the profile as it is
    // then, under its lock, so the alert is kept beside the one received, and sent.
    void anAlertAddedDuringTheSyncIsKeptAndSent() {
        MemoryCalDavServer server(Calendar);
        SyncMachine machine;
        QVERIFY(syncedOnce(machine, server, {Coffee}));
        server.change(Calendar.resolved(QUrl(QStringLiteral("phone.ics"))),
                      phoneEvent("phone-1", "Dentiste"));
        const AlertRecord tea = daily(30, QStringLiteral("Thé"));
        server.meanwhile = [&](const DavRequest& request) {
            if (request.method == "REPORT" && server.meanwhile) {
                machine.write(QList<AlertRecord>{Coffee, tea});
                server.meanwhile = nullptr;
            }
        };
        const Refusable<SyncResult> result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->received, 1);
        QCOMPARE(result->sent, 1);
        QCOMPARE(sorted(machine.messages()), (QStringList{"Café", "Dentiste", "Thé"}));
        QCOMPARE(messagesOf(server.texts()), sorted(machine.messages()));
    }

    // A send that only moved an alert in the order, met by a 412: the server's version is taken, and no
    // copy is set aside (there was no change of it here), so that putting back the set-aside versions could
    // never double it.
    void aMoveMetByA412IsNoConflict() {
        MemoryCalDavServer server(Calendar);
        SyncMachine machine;
        const AlertRecord tea = daily(30, QStringLiteral("Thé"));
        QVERIFY(syncedOnce(machine, server, {Coffee, tea}));
        const QList<SyncedAlert> synced = machine.state().alerts;
        machine.write(QList<AlertRecord>{tea, Coffee});
        // The alert whose key moves is renamed there just before its write.
        server.meanwhile = [&](const DavRequest& request) {
            if (request.method != "PUT" || !server.meanwhile)
                return;
            for (const SyncedAlert& alert : synced) {
                if (alert.href != request.url)
                    continue;
                const AlertRecord renamed = alert.digest == digestOf(Coffee)
                                                ? daily(0, QStringLiteral("Café noir"))
                                                : daily(30, QStringLiteral("Thé vert"));
                server.change(alert.href, *CalendarEntries::textOf(renamed, alert.uid, *alert.order,
                                                                   machine.clock.now()));
            }
            server.meanwhile = nullptr;
        };
        const Refusable<SyncResult> result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QVERIFY(machine.lastMethods.count(QStringLiteral("PUT")) >= 1);
        QCOMPARE(result->conflicts, 0);
        QCOMPARE(result->received, 1);
        QVERIFY(machine.state().kept.isEmpty());
        QCOMPARE(machine.records().size(), 2);
        QCOMPARE(messagesOf(server.texts()), sorted(machine.messages()));
    }

    // A token the server refuses (403 valid-sync-token): the whole calendar is listed, and what is not
    // listed has gone.
    void aRefusedTokenFallsBackToAFullListing() {
        SyncMachine machine;
        inStep(machine, {Coffee});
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

    // A listing that cannot be read is an error, never an empty calendar; one the server marks as cut
    // (507) or that stops in the middle is not complete: nothing is deleted from it.
    void anIncompleteListingDeletesNothing_data() {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<bool>("ends");
        QByteArray nine;
        for (int i = 0; i < 9; ++i)
            nine += memberAnswer("/cal/" + QByteArray::number(i) + ".ics", "\"1\"");
        QTest::newRow("unreadable") << QByteArray("<d:multistatus xmlns:d=\"DAV:\"><d:resp") << false;
        QTest::newRow("507 on the collection")
            << multistatus(selfAnswer("HTTP/1.1 507 Insufficient Storage") + nine) << true;
        QTest::newRow("cut in the middle")
            << QByteArray(
                   R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">)") +
                   selfAnswer() + nine + "<d:response><d:href>/cal/9.ics</d:hr"
            << true;
    }
    void anIncompleteListingDeletesNothing() {
        QFETCH(QByteArray, listing);
        QFETCH(bool, ends);
        SyncMachine machine;
        QList<AlertRecord> twelve;
        for (int i = 0; i < 12; ++i)
            twelve << daily(i, QStringLiteral("Alerte %1").arg(i));
        inStep(machine, twelve);
        const QByteArray before = machine.bytes();
        FakeDavTransport transport;
        transport.answer(207, stateAnswer("t2"))
            .answer(403, R"(<?xml version="1.0"?><d:error xmlns:d="DAV:"><d:valid-sync-token/></d:error>)")
            .answer(207, listing);
        const Refusable<SyncResult> result = machine.sync(transport);
        QVERIFY2(bool(result) == ends, qPrintable(reasonOf(result)));
        if (result)
            QCOMPARE(result->deletedHere, 0);
        QCOMPARE(machine.bytes(), before);
        QCOMPARE(machine.state().alerts.size(), 12);
        // Nothing learnt for sure: the token stays, so that the next sync asks again.
        QCOMPARE(machine.state().syncToken, QStringLiteral("t1"));
    }

    // An entry that the server leaves out of a multiget is unknown for this sync, not gone: the alert stays,
    // and the next sync takes its change.
    void anEntryLeftOutOfAnAnswerIsUnknownNotGone() {
        MemoryCalDavServer server(Calendar);
        SyncMachine machine;
        QVERIFY(syncedOnce(machine, server, {Coffee, daily(30, QStringLiteral("Thé"))}));
        const SyncedAlert coffee = machine.state().alerts.first();
        server.change(coffee.href, *CalendarEntries::textOf(daily(5, QStringLiteral("Café")), coffee.uid,
                                                            *coffee.order, machine.clock.now()));
        server.faults.leftOut = 1;
        Refusable<SyncResult> result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->deletedHere, 0);
        QCOMPARE(machine.messages(), (QStringList{"Café", "Thé"}));
        QCOMPARE(machine.records().first().TimeField, QStringLiteral("08:00"));
        server.faults.leftOut = 0;
        result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->received, 1);
        QCOMPARE(machine.records().first().TimeField, QStringLiteral("08:05"));
        QCOMPARE(server.entries().size(), 2);
    }

    // A server that says "more to come" without end: the sync lists the calendar instead, asks a bounded
    // number of pages whatever the tokens, and ends.
    void endlessPagesEnd_data() {
        QTest::addColumn<bool>("sameToken");
        QTest::newRow("the same token again") << true;
        QTest::newRow("a new token on every page") << false;
    }
    void endlessPagesEnd() {
        QFETCH(bool, sameToken);
        MemoryCalDavServer server(Calendar);
        for (int i = 0; i < 150; ++i)
            server.add(QStringLiteral("p%1.ics").arg(i), phoneEvent("p" + QByteArray::number(i) + "@phone",
                                                                    "Rendez-vous " + QByteArray::number(i)));
        server.faults.endlessPages = sameToken;
        server.faults.pageSize = sameToken ? 0 : 1;
        SyncMachine machine;
        machine.linkTo(Calendar.toString());
        const Refusable<SyncResult> result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->received, 150);
        const int reports = int(machine.lastMethods.count(QStringLiteral("REPORT")));
        QVERIFY2(reports <= ProfileSync::MostPages + 3, qPrintable(QString::number(reports)));
    }

    // Kills between any two requests: the state written before each batch of writes knows every entry the
    // server may have taken. An alert deleted here afterwards is deleted there; nothing is doubled or
    // brought back, and a further sync has nothing to do.
    void aSyncCutShortLosesNothingAndBringsNothingBack_data() {
        QTest::addColumn<int>("cutAfter");
        QTest::addColumn<bool>("takeTheLast");
        for (int n = 1; n <= 9; ++n) {
            QTest::addRow("cut after %d, taken", n) << n << true;
            QTest::addRow("cut after %d, not taken", n) << n << false;
        }
    }
    void aSyncCutShortLosesNothingAndBringsNothingBack() {
        QFETCH(int, cutAfter);
        QFETCH(bool, takeTheLast);
        MemoryCalDavServer server(Calendar);
        server.add(QStringLiteral("phone.ics"), phoneEvent("rdv@phone", "Rendez-vous"));
        SyncMachine machine;
        QList<AlertRecord> mine;
        for (int i = 0; i < 5; ++i)
            mine << daily(i, QStringLiteral("Alerte %1").arg(i));
        machine.write(mine);
        machine.linkTo(Calendar.toString());
        server.cutAfter(cutAfter, takeTheLast);
        (void)machine.run(server, false, [&] { return server.cut(); });
        server.mend();

        // One alert whose entry reached the server is deleted here, if any did.
        const QStringList there = messagesOf(server.texts());
        QList<AlertRecord> kept = machine.records();
        QString deleted;
        for (int i = 0; i < kept.size(); ++i) {
            const QString message = kept[i].MessageField.trimmed();
            if (message.startsWith(QStringLiteral("Alerte")) && there.contains(message)) {
                deleted = message;
                kept.removeAt(i);
                break;
            }
        }
        machine.write(kept);
        Refusable<SyncResult> result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));

        QStringList expected;
        for (const AlertRecord& record : mine)
            if (record.MessageField.trimmed() != deleted)
                expected << record.MessageField.trimmed();
        expected << QStringLiteral("Rendez-vous");
        QCOMPARE(messagesOf(server.texts()), sorted(expected));
        QCOMPARE(sorted(machine.messages()), sorted(expected));
        result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(machine.lastMethods, QStringList{"PROPFIND"});
    }

    // An entry another client wrote with a character XML forbids (Radicale serves it as it is): it alone is
    // left out, named, and the others go through, both ways.
    void oneOddEntryNeverStopsTheOthers() {
        MemoryCalDavServer server(Calendar);
        server.add(QStringLiteral("a.ics"), phoneEvent("a@phone", "Dentiste"));
        server.add(QStringLiteral("odd.ics"), phoneEvent("odd@phone", "Piège \x1b[31m rouge"));
        server.add(QStringLiteral("b.ics"), phoneEvent("b@phone", "Garage", "20270111T090000"));
        SyncMachine machine;
        machine.write(QList<AlertRecord>{Coffee});
        machine.linkTo(Calendar.toString());
        Refusable<SyncResult> result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->received, 2);
        QCOMPARE(result->sent, 1);
        QCOMPARE(result->leftOut.size(), 1);
        QVERIFY2(result->leftOut.first().contains(QStringLiteral("Piège")),
                 qPrintable(result->leftOut.first()));
        QVERIFY2(result->leftOut.first().contains(QStringLiteral("\\e")),
                 qPrintable(result->leftOut.first()));
        QCOMPARE(sorted(machine.messages()), (QStringList{"Café", "Dentiste", "Garage"}));
        // Still left out, without being fetched again, while it does not change.
        result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->leftOut.size(), 1);
        QCOMPARE(machine.lastMethods, QStringList{"PROPFIND"});
    }

    // A calendar of more entries than the sync reads at a time comes whole: every slice of bodies is read,
    // an entry another program wrote keeps its text (to be changed in place), one this program wrote none.
    void aCalendarLargerThanASliceComesWhole() {
        MemoryCalDavServer server(Calendar);
        const int count = ProfileSync::BodiesPerSlice * 2 + 1;
        SyncMachine machine;
        for (int i = 0; i < count; ++i) {
            const QString uid = QStringLiteral("e%1@ilvane").arg(i);
            const AlertRecord record = daily(i % 60, QStringLiteral("Alerte %1").arg(i));
            server.add(uid + QStringLiteral(".ics"),
                       *CalendarEntries::textOf(record, uid, i + 1, machine.clock.now()));
        }
        server.add(QStringLiteral("dentiste.ics"), phoneEvent("dentiste@phone", "Dentiste"));
        machine.linkTo(Calendar.toString());
        const Refusable<SyncResult> result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->received, count + 1);
        QCOMPARE(machine.records().size(), count + 1);
        int withText = 0;
        for (const SyncedAlert& alert : machine.state().alerts)
            withText += alert.text.isEmpty() ? 0 : 1;
        QCOMPARE(withText, 1);
        QVERIFY(machine.messages().contains(QStringLiteral("Dentiste")));
        QVERIFY(machine.messages().contains(QStringLiteral("Alerte %1").arg(count - 1)));
    }

    // Once a sync leaves the profile and the calendar in step, the next ones with nothing changed read the
    // state's first line, the profile and one answer, and write nothing; yet every change made here
    // afterwards is still seen, a profile written again with the same bytes is no change, and a sync that
    // failed settles nothing.
    void aSettledProfileStillSeesEveryChange() {
        MemoryCalDavServer server(Calendar);
        server.add(QStringLiteral("dentiste.ics"), phoneEvent("dentiste@phone", "Dentiste"));
        server.add(QStringLiteral("sansnom.ics"), phoneEvent("", "Sans nom"));
        SyncMachine machine;
        const AlertRecord launch = AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"),
                                                          QStringLiteral("Lancer:/usr/bin/xterm"));
        machine.write(QList<AlertRecord>{Coffee, launch});
        machine.linkTo(Calendar.toString());
        const Refusable<SyncResult> first = machine.sync(server);
        QVERIFY2(first, qPrintable(reasonOf(first)));
        QCOMPARE(first->sent, 1);
        QCOMPARE(first->leftOut.size(), 1);

        // Settled by the sync that sent and received: nothing more is written.
        const QByteArray settled = machine.stateBytes();
        Refusable<SyncResult> result = first;
        for (int again = 0; again < 2; ++again) {
            result = machine.sync(server);
            QVERIFY2(result, qPrintable(reasonOf(result)));
            QCOMPARE(machine.lastMethods, QStringList{"PROPFIND"});
            QCOMPARE(machine.stateBytes(), settled);
        }
        QCOMPARE(result->summary(), first->summary().replace(QStringLiteral("1 envoyée(s), 1 reçue(s)"),
                                                             QStringLiteral("0 envoyée(s), 0 reçue(s)")));
        QCOMPARE(result->staysHere, 1);
        QCOMPARE(result->leftOut, first->leftOut);
        QCOMPARE(result->calendar, Calendar);

        // The same bytes written again: no change.
        machine.write(machine.records());
        QVERIFY(machine.sync(server));
        QCOMPARE(machine.lastMethods, QStringList{"PROPFIND"});
        QCOMPARE(machine.stateBytes(), settled);

        // A change here goes, the calendar unchanged.
        QList<AlertRecord> changed = machine.records();
        changed[0] = daily(30, QStringLiteral("Café"));
        machine.write(changed);
        result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->sent, 1);
        QVERIFY(messagesOf(server.texts()).contains(QStringLiteral("Café")));

        // A sync that failed settles nothing: the next one that goes through looks at everything.
        FakeDavTransport busy;
        busy.answer(503, {}, {{"Retry-After", "60"}});
        QVERIFY(machine.sync(busy).refused());
        changed.append(daily(45, QStringLiteral("Thé")));
        machine.write(changed);
        result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->sent, 1);
        QVERIFY(machine.sync(server));
        QCOMPARE(machine.lastMethods, QStringList{"PROPFIND"});
    }

    // A state written by the version before, one JSON object on one line, is read whole: its entries are
    // known, so the next sync asks one question and changes nothing but the state's form.
    void aStateOfTheFormerFormatReadsWhole() {
        MemoryCalDavServer server(Calendar);
        server.add(QStringLiteral("dentiste.ics"), phoneEvent("dentiste@phone", "Dentiste"));
        SyncMachine machine;
        QVERIFY(syncedOnce(machine, server, {Coffee}));
        const QList<QByteArray> lines = machine.stateBytes().split('\n');
        QJsonObject former = QJsonDocument::fromJson(lines.value(0)).object();
        const QJsonObject entries = QJsonDocument::fromJson(lines.value(1)).object();
        QCOMPARE(entries.value(QStringLiteral("alerts")).toArray().size(), 2);
        former.insert(QStringLiteral("version"), 2);
        former.remove(QStringLiteral("settledProfile"));
        for (auto it = entries.begin(); it != entries.end(); ++it)
            former.insert(it.key(), it.value());
        const QByteArray formerBytes = QJsonDocument(former).toJson(QJsonDocument::Compact);
        QVERIFY(machine.files.writeAtomically(SyncState::pathFor(machine.profile()), formerBytes));

        const auto account =
            SyncState::load(machine.files, machine.profile(), SyncState::Reading::WithoutEntries);
        QVERIFY(account && *account);
        QCOMPARE((*account)->calendar, Calendar);
        QVERIFY((*account)->alerts.isEmpty());
        QCOMPARE(machine.state().alerts.size(), 2);

        const Refusable<SyncResult> result = machine.sync(server);
        QVERIFY2(result, qPrintable(reasonOf(result)));
        QCOMPARE(result->sent + result->received + result->deletedHere + result->deletedThere, 0);
        QCOMPARE(machine.lastMethods, QStringList{"PROPFIND"});
        QCOMPARE(machine.messages(), (QStringList{QStringLiteral("Café"), QStringLiteral("Dentiste")}));
        QCOMPARE(server.entries().size(), 2);
        QCOMPARE(machine.stateBytes().count('\n'), 2);
        QVERIFY(machine.sync(server));
        QCOMPARE(machine.lastMethods, QStringList{"PROPFIND"});
    }

    // What did not go through is never "synced": a server that answers 412 to every write gets the count
    // and the reason, the sync is refused (a later one tries again), and the state keeps the changes.
    void whatDidNotGoThroughIsTold() {
        MemoryCalDavServer server(Calendar);
        server.faults.spurious412 = 1;
        SyncMachine machine;
        QList<AlertRecord> five;
        for (int i = 0; i < 5; ++i)
            five << daily(i, QStringLiteral("Alerte %1").arg(i));
        machine.write(five);
        machine.linkTo(Calendar.toString());
        const Refusable<SyncResult> result = machine.sync(server);
        QVERIFY(result.refused());
        QCOMPARE(result.refusal().cause, Refusal::Cause::Temporary);
        QVERIFY2(result.reason().startsWith(QStringLiteral("5 changement(s)")), qPrintable(result.reason()));
        const SyncState state = machine.state();
        QCOMPARE(state.last.notDone.size(), 5);
        QVERIFY(!state.last.complete());
        QVERIFY(state.retryAt.isValid());
        QVERIFY(server.entries().isEmpty());
        // Bounded: a few rounds, then told.
        QCOMPARE(int(machine.lastMethods.count(QStringLiteral("PUT"))), 5 * ProfileSync::MostRounds);
        server.faults.spurious412 = 0;
        QVERIFY(machine.sync(server));
        QCOMPARE(server.entries().size(), 5);
    }

    // One writer of the state at a time: a second sync of the profile is busy, with the words of any busy
    // writer; a change of the settings waits for the sync, or says it is busy, and never is written over.
    void theStateHasOneWriterAtATime() {
        MemoryCalDavServer server(Calendar);
        SyncMachine machine;
        QVERIFY(syncedOnce(machine, server, {Coffee}));

        const Refusable<SyncLock> held =
            SyncLock::take(machine.locks.path(), machine.profile(), SyncLock::For::Sync, 0);
        QVERIFY(held);
        const QByteArray before = machine.stateBytes();
        const Refusable<SyncResult> second = machine.sync(server);
        QVERIFY(second.refused());
        QCOMPARE(second.refusal().cause, Refusal::Cause::Busy);
        QVERIFY2(second.reason().contains(lockBusyText()), qPrintable(second.reason()));
        QCOMPARE(machine.stateBytes(), before);

        FakeSecretStore secrets;
        std::optional<Done> set;
        SyncSettings::set({machine.files, machine.profile(), machine.locks.path()}, secrets,
                          QStringLiteral("https://autre.example.org/cal/"), {}, {}, {},
                          [&](const Done& done) { set = done; });
        QVERIFY(QTest::qWaitFor([&] { return set.has_value(); }, 15000));
        QVERIFY(set->refused());
        QCOMPARE(set->refusal().cause, Refusal::Cause::Busy);
        QCOMPARE(machine.state().address, Calendar.toString());
    }

    // A busy server (503 with Retry-After): the sync stops, temporarily, and waits as long as asked.
    void aBusyServerIsLeftAloneAsLongAsItAsks() {
        SyncMachine machine;
        inStep(machine, {Coffee});
        FakeDavTransport transport;
        transport.answer(503, {}, {{"Retry-After", "120"}});
        const Refusable<SyncResult> result = machine.sync(transport);
        QVERIFY(result.refused());
        QCOMPARE(result.refusal().cause, Refusal::Cause::Temporary);
        QCOMPARE(machine.state().retryAt, machine.clock.now().addSecs(120));
        QVERIFY(!machine.state().waitsForTheUser);
    }

    // A server that wants a user name though none was given says so, not that a password was refused;
    // the automatic syncs then wait for the user.
    void aServerThatWantsAUserNameSaysSo() {
        SyncMachine machine;
        inStep(machine, {Coffee});
        FakeDavTransport transport;
        transport.answer(401, {});
        const Refusable<SyncResult> result = machine.sync(transport);
        QVERIFY(result.refused());
        QCOMPARE(result.refusal().cause, Refusal::Cause::Remote);
        QVERIFY2(result.reason().contains(QStringLiteral("demande un nom d'utilisateur")),
                 qPrintable(result.reason()));
        QVERIFY(machine.state().waitsForTheUser);
    }

    // The server away: the sync says so and keeps the change for later, temporarily refused.
    void anUnreachableServerKeepsTheChange() {
        FakeDavTransport transport; // answers nothing: unreachable
        SyncMachine alone;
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
