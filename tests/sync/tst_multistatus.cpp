/*
 * Checks MultistatusParser::parse on WebDAV multistatus bodies in the layouts different servers
 * write, and davErrorNames on error bodies. parse returns a MultistatusParse holding either a
 * result or an error text that starts with a fixed phrase. The result's responses are DavResource
 * values whose hrefs are resolved against the request URL. The tests cover default and prefixed
 * namespaces, status before or after prop, failed propstats, several hrefs in one response, and
 * empty and large listings. They also cover a range of malformed or entity-bearing bodies, all of
 * which must be rejected.
 */
#include "sync/multistatus.h"

#include <QTest>

namespace {

// The base against which relative hrefs in the answers are resolved.
const QUrl kRequest("http://127.0.0.1:5232/marie/alertes/");

// As Radicale writes it: default namespace, status after prop.
const QByteArray kRadicaleListing =
    R"(<?xml version='1.0' encoding='utf-8'?>)"
    "\n"
    R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav" xmlns:CS="http://calendarserver.org/ns/">)"
    "\n"
    R"(<response><href>/marie/alertes/</href><propstat><prop><resourcetype><C:calendar /><collection /></resourcetype>)"
    "\n"
    R"(<CS:getctag>"ctag-1"</CS:getctag><sync-token>http://radicale.org/ns/sync/abc</sync-token></prop>)"
    "\n"
    R"(<status>HTTP/1.1 200 OK</status></propstat></response>)"
    "\n"
    R"(<response><href>/marie/alertes/caf%C3%A9%20x%40y%2Bz.ics</href><propstat><prop><getetag>"e1"</getetag>)"
    "\n"
    R"(<resourcetype /><getcontenttype>text/calendar; charset=utf-8; component=vevent</getcontenttype></prop>)"
    "\n"
    R"(<status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";

// As Xandikos writes it: prefixed names, status before prop.
const QByteArray kXandikosMultiget =
    R"(<ns0:multistatus xmlns:ns0="DAV:" xmlns:ns1="urn:ietf:params:xml:ns:caldav">)"
    "\n"
    R"(<ns0:response><ns0:href>/marie/alertes/a.ics</ns0:href><ns0:propstat><ns0:status>HTTP/1.1 200 OK</ns0:status>)"
    "\n"
    R"(<ns0:prop><ns0:getetag>W/"weak"</ns0:getetag><ns1:calendar-data>BEGIN:VCALENDAR&#13;)"
    "\n"
    R"(UID:a &amp; b<![CDATA[ <x> ]]>)"
    "\n"
    R"(END:VCALENDAR&#13;)"
    "\n"
    R"(</ns1:calendar-data></ns0:prop></ns0:propstat></ns0:response>)"
    "\n"
    R"(<ns0:response><ns0:href>/marie/alertes/nope.ics</ns0:href><ns0:status>HTTP/1.1 404 Not Found</ns0:status></ns0:response>)"
    "\n"
    R"(<ns0:sync-token>token-2</ns0:sync-token></ns0:multistatus>)";

} // namespace

class TestMultistatus : public QObject {
    Q_OBJECT
private slots:
    void readsAListingAsRadicaleWritesIt() {
        const MultistatusParse parsed = MultistatusParser::parse(kRadicaleListing, kRequest);
        QVERIFY2(parsed.result, qPrintable(parsed.error));
        QCOMPARE(parsed.result->responses.size(), 2);
        const DavResource& collection = parsed.result->responses[0];
        // The path-only href is made absolute with the request's scheme, host and port.
        QCOMPARE(collection.href, QUrl("http://127.0.0.1:5232/marie/alertes/"));
        QVERIFY(collection.isCalendar && collection.isCollection);
        QCOMPARE(*collection.ctag, QString("\"ctag-1\""));
        QCOMPARE(*collection.syncToken, QString("http://radicale.org/ns/sync/abc"));
        const DavResource& entry = parsed.result->responses[1];
        // The percent escapes in the href are decoded into the plain path, including the non-ASCII
        // letter, the space, @ and +.
        QCOMPARE(entry.href.path(), QString("/marie/alertes/café x@y+z.ics"));
        QCOMPARE(*entry.etag, QString("\"e1\"")); // quotes kept: an ETag is opaque
        // An empty resourcetype element still sets hasResourceType, but not isCollection.
        QVERIFY(entry.hasResourceType && !entry.isCollection);
        QVERIFY(entry.contentType->startsWith("text/calendar"));
    }

    void readsAMultigetAsXandikosWritesIt() {
        const MultistatusParse parsed = MultistatusParser::parse(kXandikosMultiget, kRequest);
        QVERIFY2(parsed.result, qPrintable(parsed.error));
        // A sync-token placed directly under multistatus, after the responses, lands on the result
        // and not on any resource.
        QCOMPARE(*parsed.result->syncToken, QString("token-2"));
        QCOMPARE(parsed.result->responses.size(), 2);
        // A weak ETag keeps its W/ prefix as part of the opaque value.
        QCOMPARE(*parsed.result->responses[0].etag, QString("W/\"weak\""));
        // calendar-data comes back as raw bytes. The &#13; references become carriage returns,
        // &amp; becomes an ampersand and the CDATA section gives its text as it stands. The
        // literal newlines between them stay as LF.
        QCOMPARE(*parsed.result->responses[0].calendarData,
                 QByteArray("BEGIN:VCALENDAR\r\nUID:a & b <x> \nEND:VCALENDAR\r\n"));
        // A response that has only a status and no propstat carries that status and no calendar
        // data.
        QCOMPARE(parsed.result->responses[1].status, 404);
        QVERIFY(!parsed.result->responses[1].calendarData);
    }

    // Properties count only from a propstat whose status is 200. The principal from the 200
    // propstat is kept, while the calendar-home-set and getetag of the 404 propstat stay unset.
    void aPropertyInAFailedPropstatStaysUnset() {
        const QByteArray body =
            R"(<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:response>)"
            "\n"
            R"(<d:href>/</d:href><d:propstat><d:prop><d:current-user-principal><d:href>/p/marie/</d:href></d:current-user-principal>)"
            "\n"
            R"(</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat><d:propstat><d:prop><c:calendar-home-set><d:href>/wrong/</d:href>)"
            "\n"
            R"(</c:calendar-home-set><d:getetag>"x"</d:getetag></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat></d:response></d:multistatus>)";
        const MultistatusParse parsed = MultistatusParser::parse(body, QUrl("https://dav.example.org/dav/"));
        QVERIFY2(parsed.result, qPrintable(parsed.error));
        const DavResource& root = parsed.result->responses[0];
        // An href nested inside a property is resolved against the request URL as well.
        QCOMPARE(*root.currentUserPrincipal, QUrl("https://dav.example.org/p/marie/"));
        QVERIFY(root.calendarHomeSet.isEmpty());
        QVERIFY(!root.etag);
    }

    void readsWhatDiscoveryAsks() {
        const QByteArray body =
            R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><response>)"
            "\n"
            R"(<href>https://other.example.org/cals/work/</href><propstat><prop><displayname>Travail</displayname>)"
            "\n"
            R"(<resourcetype><collection/><C:calendar/></resourcetype><C:supported-calendar-component-set><C:comp name="vevent"/>)"
            "\n"
            R"(<C:comp name="VTODO"/></C:supported-calendar-component-set><C:calendar-home-set><href>../home/</href></C:calendar-home-set>)"
            "\n"
            R"(</prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";
        const MultistatusParse parsed = MultistatusParser::parse(body, QUrl("https://dav.example.org/a/b/"));
        QVERIFY2(parsed.result, qPrintable(parsed.error));
        const DavResource& calendar = parsed.result->responses[0];
        // An absolute href naming another host is kept as written.
        QCOMPARE(calendar.href, QUrl("https://other.example.org/cals/work/"));
        QCOMPARE(*calendar.displayName, QString("Travail"));
        // Component names are upper-cased, so vevent becomes VEVENT.
        QCOMPARE(*calendar.supportedComponents, QStringList({"VEVENT", "VTODO"}));
        // The relative ../home/ resolves against the request URL /a/b/, not against the response's
        // own href on another host, giving /a/home/ on the request's host.
        QCOMPARE(calendar.calendarHomeSet, QList<QUrl>{QUrl("https://dav.example.org/a/home/")});
    }

    // Each href of a single response becomes its own resource, and each shares the response's
    // status.
    void oneResponseMayNameSeveralHrefs() {
        const QByteArray body = R"(<multistatus xmlns="DAV:"><response><href>a.ics</href><href>b.ics</href>)"
                                "\n"
                                R"(<status>HTTP/1.1 404 Not Found</status></response></multistatus>)";
        const MultistatusParse parsed = MultistatusParser::parse(body, kRequest);
        QVERIFY2(parsed.result, qPrintable(parsed.error));
        QCOMPARE(parsed.result->responses.size(), 2);
        QCOMPARE(parsed.result->responses[1].href, QUrl("http://127.0.0.1:5232/marie/alertes/b.ics"));
        QCOMPARE(parsed.result->responses[1].status, 404);
    }

    // A self-closed root gives a valid, empty result, not an error.
    void anEmptyMultistatusIsEmpty() {
        const MultistatusParse parsed =
            MultistatusParser::parse(R"(<D:multistatus xmlns:D="DAV:"/>)", kRequest);
        QVERIFY2(parsed.result, qPrintable(parsed.error));
        QVERIFY(parsed.result->responses.isEmpty());
    }

    // Every row must fail with the fixed error prefix. They include an empty body, HTML and plain
    // text, truncated documents, a root other than a DAV: multistatus and a response without href.
    // Others are a status line without a code, two roots, any entity declaration (internal or
    // external), an undeclared entity, and 5000 levels of nesting whether closed or not.
    void brokenOrHostileAnswersAreErrors_data() {
        QTest::addColumn<QByteArray>("body");
        // The start of a valid answer, which several rows continue into a broken one.
        const QByteArray head = R"(<multistatus xmlns="DAV:"><response><href>/marie/alertes/a.ics</href>)";
        // clang-format off
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not XML") << QByteArray("<html><body>Bienvenue sur le portail</body></html>");
        QTest::newRow("plain text") << QByteArray("Internal error");
        QTest::newRow("unclosed") << head + "<propstat><prop><getetag>\"1\"</getetag>";
        QTest::newRow("cut in a name") << QByteArray(R"(<multistatus xmlns="DAV:"><respo)");
        QTest::newRow("another root") << QByteArray(R"(<error xmlns="DAV:"><valid-sync-token/></error>)");
        // The right element names without the DAV: namespace are not a multistatus.
        QTest::newRow("no namespace") << QByteArray("<multistatus><response><href>/a</href></response></multistatus>");
        QTest::newRow("response without href") << QByteArray(
            R"(<multistatus xmlns="DAV:"><response><status>HTTP/1.1 200 OK</status></response></multistatus>)");
        QTest::newRow("unreadable status") << head + "<status>fine</status></response></multistatus>";
        QTest::newRow("two roots") << QByteArray(R"(<multistatus xmlns="DAV:"/><multistatus xmlns="DAV:"/>)");
        // The entities nest so that one reference expands into repeated text. The parse must end
        // in an error instead of an expanded href.
        QTest::newRow("internal entities") << QByteArray(
            R"(<!DOCTYPE m [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;">]>)"
            "\n"
            R"(<multistatus xmlns="DAV:"><response><href>/x&b;</href></response></multistatus>)");
        QTest::newRow("external entity") << QByteArray(
            R"(<!DOCTYPE m [<!ENTITY e SYSTEM "file:///etc/passwd">]>)"
            "\n"
            R"(<multistatus xmlns="DAV:"><response><href>/&e;</href></response></multistatus>)");
        QTest::newRow("undeclared entity") << head + "<status>&nbsp;</status></response></multistatus>";
        // Even properly closed, 5000 nested elements are refused.
        QTest::newRow("deep") << QByteArray(R"(<multistatus xmlns="DAV:">)") +
                                     QByteArray("<x>").repeated(5000) + QByteArray("</x>").repeated(5000) +
                                     "</multistatus>";
        QTest::newRow("deep and unclosed") << QByteArray(R"(<multistatus xmlns="DAV:">)") + QByteArray("<x>").repeated(5000);
        // clang-format on
    }
    void brokenOrHostileAnswersAreErrors() {
        QFETCH(QByteArray, body);
        const MultistatusParse parsed = MultistatusParser::parse(body, kRequest);
        QVERIFY(!parsed.result);
        QVERIFY(parsed.error.startsWith("réponse du serveur illisible"));
    }

    // All 20000 responses must be kept. The last one's ETag shows the listing was read to its end.
    void aLargeListingIsReadWhole() {
        QByteArray body = R"(<multistatus xmlns="DAV:">)";
        for (int i = 0; i < 20000; ++i)
            body += "<response><href>/marie/alertes/" + QByteArray::number(i) +
                    ".ics</href><propstat><prop><getetag>\"" + QByteArray::number(i) +
                    "\"</getetag></prop><status>HTTP/1.1 200 OK</status></propstat></response>";
        body += "</multistatus>";
        const MultistatusParse parsed = MultistatusParser::parse(body, kRequest);
        QVERIFY2(parsed.result, qPrintable(parsed.error));
        QCOMPARE(parsed.result->responses.size(), 20000);
        QCOMPARE(*parsed.result->responses.last().etag, QString("\"19999\""));
    }

    // davErrorNames tells whether the body is an error element in the given namespace that has the
    // named precondition as a direct child.
    void errorBodiesNameTheirPrecondition_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("named");
        // clang-format off
        QTest::newRow("an error body") << QByteArray(R"(<?xml version="1.0"?><error xmlns="DAV:"><valid-sync-token /></error>)") << "valid-sync-token" << true;
        QTest::newRow("among others") << QByteArray(R"(<d:error xmlns:d="DAV:"><d:valid-sync-token/><d:other/></d:error>)") << "valid-sync-token" << true;
        // An error element inside a multistatus response counts as well.
        QTest::newRow("in a multistatus response") << QByteArray(R"(<ns0:multistatus xmlns:ns0="DAV:"><ns0:response><ns0:href>/cal/</ns0:href><ns0:status>HTTP/1.1 403 Forbidden</ns0:status><ns0:error><ns0:resource-must-be-null /></ns0:error></ns0:response></ns0:multistatus>)") << "resource-must-be-null" << true;
        QTest::newRow("another precondition") << QByteArray(R"(<error xmlns="DAV:"><number-of-matches-within-limits/></error>)") << "valid-sync-token" << false;
        QTest::newRow("plain text") << QByteArray("Forbidden") << "valid-sync-token" << false;
        QTest::newRow("another namespace") << QByteArray(R"(<error xmlns="urn:x"><valid-sync-token/></error>)") << "valid-sync-token" << false;
        // A precondition name outside any error element does not count.
        QTest::newRow("outside an error") << QByteArray(R"(<multistatus xmlns="DAV:"><response><resource-must-be-null/></response></multistatus>)") << "resource-must-be-null" << false;
        // Nor does one nested below another child of the error element.
        QTest::newRow("deeper in an error") << QByteArray(R"(<error xmlns="DAV:"><x><valid-sync-token/></x></error>)") << "valid-sync-token" << false;
        // Any document type declaration makes the answer false, even around an otherwise matching
        // error.
        QTest::newRow("a document type") << QByteArray(R"(<!DOCTYPE error [<!ENTITY e "x">]><error xmlns="DAV:"><valid-sync-token/></error>)") << "valid-sync-token" << false;
        // clang-format on
    }

    void errorBodiesNameTheirPrecondition() {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(bool, named);
        QCOMPARE(davErrorNames(body, QStringLiteral("DAV:"), name), named);
    }
};

QTEST_GUILESS_MAIN(TestMultistatus)
#include "tst_multistatus.moc"
