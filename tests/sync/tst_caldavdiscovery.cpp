/*
 * Drives CalDavDiscovery::find against a FakeDavTransport whose answers are queued in order, one
 * per request. Each test then checks the URL or DavError handed to the DavOutcome callback, and
 * the requests recorded on the transport. The helpers build multistatus bodies from per-href
 * props. With them each test scripts a server's walk from the given address through
 * /.well-known/caldav, the principal, the calendar home and its Depth 1 listing, up to an optional
 * MKCALENDAR. found.arrived() is checked as soon as find returns, so every answer is handled
 * within that call.
 */
#include "platform/fake/fakeplatform.h"
#include "support/davoutcome.h"
#include "support/fakedavtransport.h"
#include "sync/caldavdiscovery.h"

#include <QTest>

#include <optional>

// Discovery through a scripted transport: the ways Radicale and Xandikos do not take.
namespace {

// Wraps response elements in a multistatus root that declares d for DAV: and c for the CalDAV
// namespace, the prefixes every fragment here uses.
QByteArray multistatus(const QByteArray& inside) {
    return R"(<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">)" + inside +
           "</d:multistatus>";
}
// One response whose single propstat carries the props with a 200 status; a test that needs a
// per-href failure writes its own response element instead.
QByteArray response(const QByteArray& href, const QByteArray& props) {
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props +
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}
// A principal href relative to whatever address answered it, so the next request stays on
// dav.example.org, as the first test checks.
const QByteArray kPrincipal =
    "<d:current-user-principal><d:href>/principals/marie/</d:href></d:current-user-principal>";
// An absolute home on cal.example.org, another host than dav.example.org, so reaching it leaves
// the origin of the given address.
const QByteArray kHome =
    "<c:calendar-home-set><d:href>https://cal.example.org/home/marie/</d:href></c:calendar-home-set>";
// Props of a calendar collection: a resourcetype with both collection and calendar, its display
// name and the components it accepts, e.g. VTODO alone for a tasks-only calendar.
QByteArray calendar(const QByteArray& name, const QByteArray& components) {
    return "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype><d:displayname>" + name +
           "</d:displayname><c:supported-calendar-component-set>" + components +
           "</c:supported-calendar-component-set>";
}

} // namespace

// Each test builds its own transport and discovery; only the fake clock is shared across them.
class TestCalDavDiscovery : public QObject {
    Q_OBJECT

    FakeClock clock;

private slots:
    void aServerAddressLeadsThroughWellKnownToANewCalendar() {
        FakeDavTransport transport;
        // Five answers for five requests. A 404 at the given address sends the search to
        // /.well-known/caldav, whose answer names the principal, whose answer names the home. The
        // Depth 1 listing holds the home itself, an Alertes calendar that takes only VTODO and an
        // Autre that takes VEVENT. The 201 answers the MKCALENDAR.
        transport.answer(404)
            .answer(207, multistatus(response("/", kPrincipal)))
            .answer(207, multistatus(response("/principals/marie/", kHome)))
            .answer(207, multistatus(
                             response("/home/marie/", "<d:resourcetype><d:collection/></d:resourcetype>") +
                             response("/home/marie/work/", calendar("Alertes", "<c:comp name=\"VTODO\"/>")) +
                             response("/home/marie/other/", calendar("Autre", "<c:comp name=\"VEVENT\"/>"))))
            .answer(201);
        CalDavDiscovery discovery(transport, clock);
        DavOutcome<QUrl> found;
        // A calendar named Alertes exists but takes only VTODO, so it is passed over and a new
        // calendar of that name is made instead.
        discovery.find(QUrl("https://dav.example.org"), "Alertes", found.callback());
        QVERIFY(found.arrived());
        QVERIFY2(found.result->ok(), qPrintable(found.error().text));
        QCOMPARE(found.value(), QUrl("https://cal.example.org/home/marie/Alertes/"));

        QCOMPARE(transport.requests.size(), 5);
        // The relative principal href is resolved against the host that answered, while the home's
        // absolute URL moves the next request to cal.example.org.
        QCOMPARE(transport.requests[1].url, QUrl("https://dav.example.org/.well-known/caldav"));
        QCOMPARE(transport.requests[2].url, QUrl("https://dav.example.org/principals/marie/"));
        QCOMPARE(transport.requests[3].url, QUrl("https://cal.example.org/home/marie/"));
        // Depth 1 asks for the home and its direct members, which is where the calendars are
        // found.
        QCOMPARE(transport.requests[3].headerValue("Depth"), QByteArray("1"));
        const DavRequest& made = transport.requests[4];
        // The made calendar declares both VEVENT and VTODO, unlike the tasks-only calendar it
        // passed over.
        QCOMPARE(made.method, QByteArray("MKCALENDAR"));
        QVERIFY(made.body.contains("<d:displayname>Alertes</d:displayname>"));
        QVERIFY(made.body.contains(R"(<c:comp name="VEVENT"/>)"));
        QVERIFY(made.body.contains(R"(<c:comp name="VTODO"/>)"));
    }

    void aCalendarOfThatNameIsUsed_data() {
        // Both rows must be accepted: one lists events among the components, the other leaves
        // supported-calendar-component-set out, and that calendar is still taken.
        QTest::addColumn<QByteArray>("components");
        QTest::newRow("events and tasks") << QByteArray(R"(<c:comp name="VEVENT"/><c:comp name="VTODO"/>)");
        QTest::newRow("components not said") << QByteArray();
    }
    void aCalendarOfThatNameIsUsed() {
        QFETCH(QByteArray, components);
        FakeDavTransport transport;
        QByteArray props = "<d:resourcetype><d:collection/><c:calendar/></"
                           "d:resourcetype><d:displayname>Marie</d:displayname>";
        if (!components.isEmpty())
            props +=
                "<c:supported-calendar-component-set>" + components + "</c:supported-calendar-component-set>";
        // The first answer names both principal and home, so no well-known or principal request
        // follows; the listing's href /home/marie/x1/ is resolved against the home's host.
        transport.answer(207, multistatus(response("/dav/", kPrincipal + kHome)))
            .answer(207, multistatus(response("/home/marie/", "") + response("/home/marie/x1/", props)));
        CalDavDiscovery discovery(transport, clock);
        DavOutcome<QUrl> found;
        discovery.find(QUrl("https://dav.example.org/dav/"), "Marie", found.callback());
        QVERIFY(found.arrived());
        QVERIFY2(found.result->ok(), qPrintable(found.error().text));
        // Found by its display name Marie, not by its path segment x1.
        QCOMPARE(found.value(), QUrl("https://cal.example.org/home/marie/x1/"));
        QCOMPARE(transport.requests.size(), 2); // the principal's own answer named its home
    }

    // An address that names a calendar the account does not have (a typo) is refused with the account's
    // calendars for events, by name and address; none is made.
    void anAddressNamingNoCalendarListsTheAccountsCalendars_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The missing calendar may show as a plain 404 or as a 207 whose only response carries a
        // 404 status for that href; both must give the same refusal.
        QTest::newRow("404") << 404 << QByteArray();
        QTest::newRow("404 inside a multistatus")
            << 207
            << multistatus("<d:response><d:href>/home/marie/ilvanne/</d:href><d:status>HTTP/1.1 404 Not "
                           "Found</d:status></d:response>");
    }
    void anAddressNamingNoCalendarListsTheAccountsCalendars() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakeDavTransport transport;
        // After the miss, three more answers lead through the principal to the home listing, which
        // holds an events calendar Ilvane (one n, unlike the address) and a tasks-only Tâches.
        transport.answer(status, body)
            .answer(207, multistatus(response("/", kPrincipal)))
            .answer(207, multistatus(response("/principals/marie/", kHome)))
            .answer(
                207,
                multistatus(response("/home/marie/", "<d:resourcetype><d:collection/></d:resourcetype>") +
                            response("/home/marie/ilvane/", calendar("Ilvane", "<c:comp name=\"VEVENT\"/>")) +
                            response("/home/marie/taches/", calendar("Tâches", "<c:comp name=\"VTODO\"/>"))));
        CalDavDiscovery discovery(transport, clock);
        DavOutcome<QUrl> found;
        discovery.find(QUrl("https://cal.example.org/home/marie/ilvanne/"), "Marie", found.callback());
        QVERIFY(found.arrived());
        QCOMPARE(found.error().kind, DavError::Kind::Refused);
        const QString why = found.error().text;
        QVERIFY2(why.contains("l'agenda https://cal.example.org/home/marie/ilvanne/ n'existe pas"),
                 qPrintable(why));
        QVERIFY2(why.contains("« Ilvane » (https://cal.example.org/home/marie/ilvane/)"), qPrintable(why));
        // Tâches takes only VTODO, so it is left out of the calendars offered.
        QVERIFY2(!why.contains("Tâches"), qPrintable(why));
        QVERIFY2(why.contains("https://cal.example.org/"), qPrintable(why));
        QCOMPARE(transport.requests.size(), 4); // nothing made
    }

    void failuresSayWhy_data() {
        // A wellKnownStatus of 0 means no second answer is scripted, for failures that end at the
        // first request; requests is how many requests the failure takes.
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<int>("wellKnownStatus");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");
        // clang-format off
        QTest::newRow("password") << 401 << 0 << int(DavError::Kind::Refused) << "identifiant ou mot de passe refusé" << 1;
        QTest::newRow("unreachable") << 503 << 0 << int(DavError::Kind::TryLater) << "indisponible" << 1;
        QTest::newRow("no CalDAV there") << 404 << 404 << int(DavError::Kind::Refused) << "aucun serveur d'agenda (CalDAV) ne répond" << 2;
        QTest::newRow("a web server without WebDAV") << 405 << 405 << int(DavError::Kind::Refused) << "refuse les demandes d'agenda (405)" << 2;
        QTest::newRow("no principal") << 404 << 207 << int(DavError::Kind::Refused) << "ne dit pas quel est le compte" << 2;
        // clang-format on
    }
    void failuresSayWhy() {
        QFETCH(int, firstStatus);
        QFETCH(int, wellKnownStatus);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, requests);
        FakeDavTransport transport;
        transport.answer(firstStatus);
        if (wellKnownStatus != 0)
            transport.answer(
                wellKnownStatus,
                wellKnownStatus == 207 ? multistatus(response("/", "<d:displayname>x</d:displayname>")) : "");
        CalDavDiscovery discovery(transport, clock);
        DavOutcome<QUrl> found;
        discovery.find(QUrl("https://dav.example.org/"), "Marie", found.callback());
        QVERIFY(found.arrived());
        QCOMPARE(int(found.error().kind), kind);
        QVERIFY2(found.error().text.contains(text), qPrintable(found.error().text));
        // Every message begins with the search and the host of the given address, before the
        // reason.
        QVERIFY(found.error().text.startsWith("recherche de l'agenda sur dav.example.org"));
        QCOMPARE(transport.requests.size(), requests);
    }

    void theSearchLeavesTheOriginOnlyWhenTold_data() {
        QTest::addColumn<int>("redirects"); // -1: as constructed by default
        QTest::addColumn<bool>("mayLeave");
        // Leaving out the Redirects argument must behave as StayOnOrigin.
        QTest::newRow("default") << -1 << false;
        QTest::newRow("stay") << int(CalDavDiscovery::Redirects::StayOnOrigin) << false;
        QTest::newRow("over https") << int(CalDavDiscovery::Redirects::MayLeaveOriginOverHttps) << true;
    }
    void theSearchLeavesTheOriginOnlyWhenTold() {
        QFETCH(int, redirects);
        QFETCH(bool, mayLeave);
        FakeDavTransport transport;
        // An empty home listing makes the search run on to MKCALENDAR, so the flag is checked
        // across five requests of four kinds.
        transport.answer(404)
            .answer(207, multistatus(response("/", kPrincipal)))
            .answer(207, multistatus(response("/principals/marie/", kHome)))
            .answer(207, multistatus(response("/home/marie/", "")))
            .answer(201);
        // The optional lets one variable hold a discovery built through either constructor form,
        // built in place by emplace.
        std::optional<CalDavDiscovery> discovery;
        if (redirects < 0)
            discovery.emplace(transport, clock);
        else
            discovery.emplace(transport, clock, CalDavDiscovery::Redirects(redirects));
        DavOutcome<QUrl> found;
        discovery->find(QUrl("https://dav.example.org"), "Alertes", found.callback());
        QVERIFY(found.arrived());
        QVERIFY2(found.result->ok(), qPrintable(found.error().text));
        QCOMPARE(transport.requests.size(), 5);
        // The flag must be the same on each request, those to cal.example.org included.
        for (const DavRequest& request : transport.requests)
            QCOMPARE(request.mayLeaveOrigin, mayLeave);
    }

    // The password goes to the origin of the address given only: a server elsewhere that asks for it
    // (the home named by the principal, or where a redirect led) was never given it.
    void aPasswordAskedElsewhereNamesThatAddress_data() {
        QTest::addColumn<QUrl>("asking");
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("another host") << QUrl("https://cal.example.org/home/marie/") << true;
        QTest::newRow("another port") << QUrl("https://dav.example.org:8443/home/marie/") << true;
        // Host case and the explicit default port 443 do not make a different origin, so this row
        // gets the ordinary refused-password message.
        QTest::newRow("the same origin") << QUrl("https://DAV.example.org:443/home/marie/") << false;
    }
    void aPasswordAskedElsewhereNamesThatAddress() {
        QFETCH(QUrl, asking);
        QFETCH(bool, elsewhere);
        FakeDavTransport transport;
        // The first answer names the home, so the second request goes there and is met by the
        // challenge.
        transport.answer(207, multistatus(response("/", kPrincipal + kHome)));
        DavResponse challenge;
        challenge.status = 401;
        challenge.url = asking;
        // Appended to the script directly so that the response's url can be set to asking.
        transport.script.append(challenge);
        CalDavDiscovery discovery(transport, clock);
        DavOutcome<QUrl> found;
        discovery.find(QUrl("https://dav.example.org/"), "Marie", found.callback());
        QVERIFY(found.arrived());
        QCOMPARE(found.error().kind, DavError::Kind::Refused);
        QCOMPARE(found.error().status, 401);
        const QString text = found.error().text;
        // The message names the asking host and tells the user to give that full address
        // themselves, since only the given address's origin receives the password.
        if (elsewhere)
            QCOMPARE(text,
                     QString("recherche de l'agenda sur dav.example.org : %1 demande le mot de passe, qui "
                             "n'est envoyé qu'à l'adresse donnée (https://dav.example.org/) ; si c'est bien "
                             "votre serveur d'agenda, donnez vous-même son adresse complète : %2")
                         .arg(asking.host(), asking.toString()));
        else
            QVERIFY2(text.contains("identifiant ou mot de passe refusé"), qPrintable(text));
    }

    // A home named over plain http on another host is refused before any request is sent to it, so
    // only the first request is made.
    void aHomeOverPlainHttpElsewhereIsRefused() {
        FakeDavTransport transport;
        transport.answer(207, multistatus(response(
                                  "/", kPrincipal + "<c:calendar-home-set><d:href>http://cal.example.org/h/"
                                                    "</d:href></c:calendar-home-set>")));
        CalDavDiscovery discovery(transport, clock);
        DavOutcome<QUrl> found;
        discovery.find(QUrl("https://dav.example.org/"), "Marie", found.callback());
        QVERIFY(found.arrived());
        QCOMPARE(found.error().kind, DavError::Kind::Refused);
        QCOMPARE(transport.requests.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCalDavDiscovery)
#include "tst_caldavdiscovery.moc"
