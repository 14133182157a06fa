#include "platform/fake/fakeplatform.h"
#include "support/caldavserver.h"
#include "support/davoutcome.h"
#include "sync/caldavcollection.h"
#include "sync/caldavdiscovery.h"
#include "sync/davaddress.h"
#include "sync/networkdavtransport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The CalDAV client against Debian's Radicale, Xandikos and SabreDAV, each started once for this class on
// 127.0.0.1, with python3-caldav as the other client (a phone). Every operation runs on the three servers.
namespace {

using Kind = CalDavServer::Kind;
const QString kUser = QStringLiteral("marie");
const QString kPassword = QStringLiteral("x"); // Radicale here takes any; Xandikos asks for none; SabreDAV
                                               // checks it (digest)

QByteArray calendarEvent(const QString& uid, const QString& summary) {
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Ilvane//Tests//FR\r\nBEGIN:VEVENT\r\n"
                          "UID:%1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260302T093000\r\nSUMMARY:%2\r\n"
                          "END:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(uid, summary)
        .toUtf8();
}

QSet<QUrl> hrefsOf(const QList<DavMember>& members) {
    QSet<QUrl> hrefs;
    for (const DavMember& member : members)
        hrefs.insert(member.href);
    return hrefs;
}

} // namespace

class TestCalDavServers : public QObject {
    Q_OBJECT

    FakeClock clock;
    std::unique_ptr<CalDavServer> radicale;
    std::unique_ptr<CalDavServer> xandikos;
    std::unique_ptr<CalDavServer> sabre;
    int calendars = 0;

    static Kind kindOfRow() {
        QFETCH_GLOBAL(int, kind);
        return Kind(kind);
    }
    CalDavServer& server() {
        switch (kindOfRow()) {
        case Kind::Radicale:
            return *radicale;
        case Kind::Xandikos:
            return *xandikos;
        case Kind::Sabre:
            break;
        }
        return *sabre;
    }

    // A new, empty calendar on the row's server, made by the other client.
    QUrl freshCalendar() {
        const QUrl url = server().makeCalendar(kUser, kPassword, QStringLiteral("cal%1").arg(++calendars));
        if (url.isEmpty())
            qWarning("the other client made no calendar");
        return url;
    }

    static CalDavServer::Phone::Run phone(const QUrl& calendar, const QStringList& command,
                                          const QByteArray& input = {}) {
        return CalDavServer::Phone::run(calendar, kUser, kPassword, command, input);
    }

private slots:
    void initTestCase() {
        radicale = std::make_unique<CalDavServer>(Kind::Radicale);
        xandikos = std::make_unique<CalDavServer>(Kind::Xandikos);
        sabre = std::make_unique<CalDavServer>(Kind::Sabre, QList<CalDavServer::User>{{kUser, kPassword}});
        QString why;
        QVERIFY2(radicale->start(&why), qPrintable(why));
        QVERIFY2(xandikos->start(&why), qPrintable(why));
        QVERIFY2(sabre->start(&why), qPrintable(why));
    }
    void cleanupTestCase() {
        radicale.reset();
        xandikos.reset();
        sabre.reset();
    }

    void initTestCase_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("radicale") << int(Kind::Radicale);
        QTest::newRow("xandikos") << int(Kind::Xandikos);
        QTest::newRow("sabredav") << int(Kind::Sabre);
    }

    void theStateChangesWhenTheCalendarDoes() {
        const QUrl url = freshCalendar();
        QVERIFY(!url.isEmpty());
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavCollection collection(transport, clock, url);
        DavOutcome<DavCollectionState> before;
        collection.fetchState(before.callback());
        QVERIFY(before.arrived());
        QVERIFY2(before.result->ok(), qPrintable(before.error().text));
        // SabreDAV 1.8 gives no token: its ctag alone tells a change.
        QCOMPARE(!before.value().syncToken.isEmpty(), server().offersSyncCollection());
        QVERIFY(!before.value().ctag.isEmpty());

        QVERIFY(phone(url, {"add"}, calendarEvent("p1", "Du téléphone")).ok);
        DavOutcome<DavCollectionState> after;
        collection.fetchState(after.callback());
        QVERIFY(after.arrived());
        if (server().offersSyncCollection())
            QVERIFY(after.value().syncToken != before.value().syncToken);
        QVERIFY(after.value().ctag != before.value().ctag);
    }

    void changesSinceATokenAreWhatThePhoneDid() {
        const QUrl url = freshCalendar();
        QVERIFY(!url.isEmpty());
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavCollection collection(transport, clock, url);
        DavOutcome<DavChanges> first;
        collection.fetchChanges({}, first.callback());
        QVERIFY(first.arrived());
        if (!server().offersSyncCollection()) {
            // Told apart from a failure: the sync lists the calendar instead.
            QCOMPARE(first.error().kind, DavError::Kind::NotSupported);
            return;
        }
        QVERIFY2(first.result->ok(), qPrintable(first.error().text));
        QVERIFY(first.value().changed.isEmpty() && first.value().removed.isEmpty());

        const CalDavServer::Phone::Run added2 =
            phone(url, {"add"}, calendarEvent("a-1", "A") + calendarEvent("b@2 x", "B"));
        QVERIFY2(added2.ok, qPrintable(added2.error));
        const QList<QByteArray> hrefs = added2.output.split('\n');
        QCOMPARE(hrefs.size(), 2);
        const QUrl a = DavAddress::canonical(QUrl(QString::fromUtf8(hrefs[0])));
        const QUrl b = DavAddress::canonical(QUrl(QString::fromUtf8(hrefs[1])));
        DavOutcome<DavChanges> added;
        collection.fetchChanges(first.value().syncToken, added.callback());
        QVERIFY(added.arrived());
        QVERIFY2(added.result->ok(), qPrintable(added.error().text));
        QCOMPARE(added.value().changed.size(), 2);
        QVERIFY(added.value().removed.isEmpty());
        QCOMPARE(hrefsOf(added.value().changed), QSet<QUrl>({a, b}));
        for (const DavMember& member : added.value().changed)
            QVERIFY(!member.etag.isEmpty());

        QVERIFY(phone(url, {"change", "a-1"}, calendarEvent("a-1", "A changé")).ok);
        QVERIFY(phone(url, {"delete", "b@2 x"}).ok);
        DavOutcome<DavChanges> changed;
        collection.fetchChanges(added.value().syncToken, changed.callback());
        QVERIFY(changed.arrived());
        QVERIFY2(changed.result->ok(), qPrintable(changed.error().text));
        QCOMPARE(changed.value().changed.size(), 1);
        QCOMPARE(changed.value().changed[0].href, a);
        QCOMPARE(changed.value().removed, QList<QUrl>{b});
    }

    void aTokenTheServerDoesNotKnowIsToldApart() {
        const QUrl url = freshCalendar();
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavCollection collection(transport, clock, url);
        DavOutcome<DavCollectionState> state;
        collection.fetchState(state.callback());
        QVERIFY(state.arrived());
        // A token of the same shape as the server's own, that it never gave; to a server without tokens,
        // one that a later SabreDAV would give, kept from before the calendar moved there.
        QString forged = state.value().syncToken;
        forged.replace(QRegularExpression("[0-9a-f]{8}$"), "00000000");
        if (forged.isEmpty())
            forged = QStringLiteral("http://sabre.io/ns/sync/12");
        DavOutcome<DavChanges> changes;
        collection.fetchChanges(forged, changes.callback());
        QVERIFY(changes.arrived());
        QCOMPARE(changes.error().kind, DavError::Kind::TokenInvalid);
    }

    void theListingHoldsEveryEntryAndOnlyThem() {
        const QUrl url = freshCalendar();
        QVERIFY(phone(url, {"add"},
                      calendarEvent("l1", "Un") + calendarEvent("l2", "Deux") + calendarEvent("l3", "Trois"))
                    .ok);
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavCollection collection(transport, clock, url);
        DavOutcome<DavListing> listing;
        collection.listMembers(listing.callback());
        QVERIFY(listing.arrived());
        QVERIFY2(listing.result->ok(), qPrintable(listing.error().text));
        QVERIFY(listing.value().complete);
        const QList<DavMember>& members = listing.value().members;
        QCOMPARE(members.size(), 3);
        QVERIFY(!hrefsOf(members).contains(collection.url()));

        // The ETags of the listing are those the bodies come with.
        QList<QUrl> hrefs;
        for (const DavMember& member : members)
            hrefs.append(member.href);
        DavOutcome<DavBodies> bodies;
        collection.fetchBodies(hrefs, bodies.callback());
        QVERIFY(bodies.arrived());
        QCOMPARE(bodies.value().found.size(), 3);
        for (const DavBody& body : bodies.value().found) {
            const auto listed = std::find_if(members.begin(), members.end(),
                                             [&body](const DavMember& m) { return m.href == body.href; });
            QVERIFY(listed != members.end());
            QCOMPARE(body.etag, listed->etag);
            QVERIFY(body.calendar.contains("BEGIN:VEVENT"));
        }
    }

    void entriesWeWriteAreWhatThePhoneReads() {
        const QUrl url = freshCalendar();
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavCollection collection(transport, clock, url);
        const QStringList uids = {"café x@y+z", "../../évasion", "a/b?c#d", "100%"};
        QList<QUrl> hrefs;
        for (const QString& uid : uids) {
            DavOutcome<DavWritten> created;
            collection.create(collection.memberFor(uid), calendarEvent(uid, "Alerte " + uid),
                              created.callback());
            QVERIFY(created.arrived());
            QVERIFY2(created.result->ok(), qPrintable(created.error().text));
            QVERIFY(!created.value().etag.isEmpty()); // every server gives one
            hrefs.append(created.value().href);
        }
        DavOutcome<DavBodies> bodies;
        collection.fetchBodies(hrefs, bodies.callback());
        QVERIFY(bodies.arrived());
        QVERIFY2(bodies.result->ok(), qPrintable(bodies.error().text));
        QCOMPARE(bodies.value().found.size(), uids.size());
        for (const DavBody& body : bodies.value().found)
            QVERIFY(hrefs.contains(body.href));

        const QJsonArray seen = CalDavServer::Phone::list(url, kUser, kPassword);
        QStringList seenUids;
        for (const QJsonValue& entry : seen)
            seenUids.append(entry.toObject().value("uid").toString());
        seenUids.sort();
        QStringList expected = uids;
        expected.sort();
        QCOMPARE(seenUids, expected);
    }

    // An entry listed, then deleted by the phone before its body is read: the others still come, and the
    // one gone is unknown for now (the next sync's changes say it went).
    void anEntryGoneBeforeItIsReadIsUnknown() {
        const QUrl url = freshCalendar();
        const CalDavServer::Phone::Run added = phone(url, {"add"}, calendarEvent("g1", "Reste"));
        QVERIFY2(added.ok, qPrintable(added.error));
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavCollection collection(transport, clock, url);
        const QUrl kept = DavAddress::canonical(QUrl(QString::fromUtf8(added.output)));
        const QUrl missing = collection.memberFor("jamais-écrit");
        DavOutcome<DavBodies> bodies;
        collection.fetchBodies({kept, missing}, bodies.callback());
        QVERIFY(bodies.arrived());
        QVERIFY2(bodies.result->ok(), qPrintable(bodies.error().text));
        QCOMPARE(bodies.value().found.size(), 1);
        QCOMPARE(bodies.value().found.first().href, kept);
        QCOMPARE(bodies.value().unknown.size(), 1);
        QCOMPARE(bodies.value().unknown.first().href, missing);
    }

    void writesHoldOnlyOverTheVersionTheyKnow() {
        const QUrl url = freshCalendar();
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavCollection collection(transport, clock, url);
        const QUrl href = collection.memberFor("w1");
        DavOutcome<DavWritten> created;
        collection.create(href, calendarEvent("w1", "Un"), created.callback());
        QVERIFY(created.arrived());
        QVERIFY2(created.result->ok(), qPrintable(created.error().text));
        const QString first = created.value().etag;

        DavOutcome<DavWritten> again;
        collection.create(href, calendarEvent("w1", "Deux"), again.callback());
        QVERIFY(again.arrived());
        QCOMPARE(again.error().kind, DavError::Kind::Precondition);

        DavOutcome<DavWritten> updated;
        collection.update(href, first, calendarEvent("w1", "Deux"), updated.callback());
        QVERIFY(updated.arrived());
        QVERIFY2(updated.result->ok(), qPrintable(updated.error().text));
        const QString second = updated.value().etag;
        QVERIFY(!second.isEmpty() && second != first);

        DavOutcome<DavWritten> stale;
        collection.update(href, first, calendarEvent("w1", "Trois"), stale.callback());
        QVERIFY(stale.arrived());
        QCOMPARE(stale.error().kind, DavError::Kind::Precondition);
        DavOutcome<DavNothing> staleRemoval;
        collection.remove(href, first, staleRemoval.callback());
        QVERIFY(staleRemoval.arrived());
        QCOMPARE(staleRemoval.error().kind, DavError::Kind::Precondition);

        DavOutcome<DavNothing> removal;
        collection.remove(href, second, removal.callback());
        QVERIFY(removal.arrived());
        QVERIFY2(removal.result->ok(), qPrintable(removal.error().text));
        DavOutcome<DavNothing> twice;
        collection.remove(href, second, twice.callback());
        QVERIFY(twice.arrived());
        if (kindOfRow() != Kind::Sabre) {
            QVERIFY(twice.result->ok()); // already gone: as removed
        } else {
            // SabreDAV holds to If-Match over a resource that is not there (412), as HTTP asks.
            QCOMPARE(twice.error().kind, DavError::Kind::Precondition);
        }

        // What the phone deleted meanwhile cannot be written over blindly either.
        DavOutcome<DavWritten> gone;
        collection.update(href, second, calendarEvent("w1", "Quatre"), gone.callback());
        QVERIFY(gone.arrived());
        QCOMPARE(gone.error().kind, DavError::Kind::Precondition);
    }

    void aCollectionThatIsNoCalendarOrIsMissingIsRefused() {
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        const QUrl home = server().home(kUser);
        (void)freshCalendar(); // the home exists
        CalDavCollection notACalendar(transport, clock, home);
        DavOutcome<DavCollectionState> state;
        notACalendar.fetchState(state.callback());
        QVERIFY(state.arrived());
        QCOMPARE(state.error().kind, DavError::Kind::Refused);

        CalDavCollection missing(transport, clock, home.resolved(QUrl("nowhere/")));
        DavOutcome<DavListing> listing;
        missing.listMembers(listing.callback());
        QVERIFY(listing.arrived());
        QCOMPARE(listing.error().kind, DavError::Kind::Refused);
        QCOMPARE(listing.error().status, 404);
    }

    void discoveryFindsOrMakesTheCalendar() {
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavDiscovery discovery(transport, clock);
        const QString name = QStringLiteral("Alertes de Hélène %1").arg(++calendars);
        DavOutcome<QUrl> made;
        discovery.find(server().base(), name, made.callback());
        QVERIFY(made.arrived());
        QVERIFY2(made.result->ok(), qPrintable(made.error().text));
        QVERIFY(DavAddress::isDirectMember(server().home(kUser), made.value()));

        CalDavCollection collection(transport, clock, made.value());
        DavOutcome<DavCollectionState> state;
        collection.fetchState(state.callback());
        QVERIFY(state.arrived());
        QVERIFY2(state.result->ok(), qPrintable(state.error().text)); // a calendar indeed

        DavOutcome<QUrl> found;
        discovery.find(server().base(), name, found.callback());
        QVERIFY(found.arrived());
        QCOMPARE(found.value(), made.value());

        DavOutcome<QUrl> direct;
        discovery.find(made.value(), "un autre nom", direct.callback());
        QVERIFY(direct.arrived());
        QCOMPARE(direct.value(), made.value());
    }

    // An address that names no calendar (a typo in its name) is refused, with the account's calendars to
    // choose from, found through /.well-known/caldav and its redirect (Radicale and SabreDAV's router 301,
    // Xandikos 302); nothing is made.
    void anAddressNamingNoCalendarIsRefusedWithTheCalendarsToChooseFrom() {
        const QUrl existing = freshCalendar();
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavDiscovery discovery(transport, clock);
        const QString name = QStringLiteral("Connu %1").arg(++calendars);
        const QUrl typo = existing.resolved(QUrl("../ilvanne/"));
        DavOutcome<QUrl> found;
        discovery.find(typo, name, found.callback());
        QVERIFY(found.arrived());
        QVERIFY(!found.result->ok());
        QCOMPARE(found.error().kind, DavError::Kind::Refused);
        const QString why = found.error().text;
        QVERIFY2(why.contains(QStringLiteral("n'existe pas")), qPrintable(why));
        QVERIFY2(why.contains(existing.toDisplayString()), qPrintable(why));
        QVERIFY2(why.contains(QStringLiteral("« Connu")), qPrintable(why));

        // The server's root still leads to the calendar named after the profile, made when missing.
        DavOutcome<QUrl> made;
        discovery.find(server().base(), name, made.callback());
        QVERIFY(made.arrived());
        QVERIFY2(made.result->ok(), qPrintable(made.error().text));
        QVERIFY(DavAddress::isDirectMember(server().home(kUser), made.value()));
    }

    void discoveryTakesAnotherPathWhenTheNameIsTaken() {
        // A calendar at the path the name would give, named otherwise by the user since.
        const QString name = QStringLiteral("Pris%1").arg(++calendars);
        const QUrl taken = server().makeCalendar(kUser, kPassword, name);
        QVERIFY(!taken.isEmpty());
        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavDiscovery discovery(transport, clock);
        DavOutcome<QUrl> made;
        discovery.find(server().base(), name + " ", made.callback());
        QVERIFY(made.arrived());
        QVERIFY2(made.result->ok(), qPrintable(made.error().text));
        QCOMPARE(made.value(), DavAddress::canonical(server().home(kUser).resolved(QUrl(name + "-2/"))));
    }
};

QTEST_GUILESS_MAIN(TestCalDavServers)
#include "tst_caldavservers.moc"
