/*
 * Tests the CalDAV collection client against a FakeDavTransport whose script gives one answer
 * (status, body, headers, and optionally a final URL) to each request, in order, and which keeps
 * every request sent. Each test builds its own transport and a CalDavCollection for the collection
 * address and the fixed clock, calls one operation with a DavOutcome callback, checks that the
 * answer came, then checks either the value or the error kind. Many tests also inspect the
 * recorded requests for method, headers and body. The helpers in the anonymous namespace build the
 * multistatus XML that servers send, from fragments that use the d and c prefixes.
 */
#include "platform/fake/fakeplatform.h"
#include "support/davoutcome.h"
#include "support/fakedavtransport.h"
#include "sync/caldavcollection.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <optional>

// The collection client against a scripted transport: the answers real servers rarely give.
namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;
// The collection every test works on; member hrefs in the scripted answers are server-relative
// paths that the client resolves against this address, so "/marie/alertes/a.ics" comes back as the
// full URL.
const QUrl kCollection("https://dav.example.org/marie/alertes/");
// A minimal calendar body; the write tests only check that it reaches the PUT body unchanged.
const QByteArray kCalendar = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";

template <class T> using Outcome = DavOutcome<T>;

// Declares the d (DAV:) and c (CalDAV) prefixes that the fragments below rely on, so those
// fragments parse only inside this wrapper.
QByteArray multistatus(const QByteArray& inside) {
    return R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">)" +
           inside + "</d:multistatus>";
}
// A plain calendar object with a 200 propstat, the given etag and an empty resourcetype, which
// marks it as neither a collection nor a calendar.
QByteArray member(const QByteArray& href, const QByteArray& etag) {
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
           "</d:getetag><d:resourcetype/></d:prop><d:status>HTTP/1.1 200 "
           "OK</d:status></d:propstat></d:response>";
}
// A response with a top-level 404 status and no propstat; in a sync report it stands for a
// removal, and in a multiget for a member the server did not give.
QByteArray removed(const QByteArray& href) {
    return "<d:response><d:href>" + href +
           "</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>";
}
// An error body that names the valid-sync-token precondition; sent with 403 or 409 to a request
// carrying a token, the client must classify it as TokenInvalid.
const QByteArray kValidSyncToken =
    R"(<?xml version="1.0"?><d:error xmlns:d="DAV:"><d:valid-sync-token/></d:error>)";

} // namespace

// The clock is fixed so that a Retry-After given as a date turns into a known number of seconds.
class TestCalDavCollection : public QObject {
    Q_OBJECT

    FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(13, 0), QTimeZone::utc())};

private slots:
    // A sync report holds four responses: a.ics changed, b.ics removed, the collection's own href,
    // and an href outside the collection. Only a.ics may count as changed, only b.ics as removed,
    // and the new token t2 must replace the sent one.
    void changesComeWithTheirEtagsAndRemovals() {
        FakeDavTransport transport;
        transport.answer(207,
                         multistatus(member("/marie/alertes/a.ics", "\"1\"") +
                                     removed("/marie/alertes/b.ics") + member("/marie/alertes/", "\"c\"") +
                                     member("/other/x.ics", "\"9\"") + "<d:sync-token>t2</d:sync-token>"));
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavChanges> outcome;
        collection.fetchChanges("t1", outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY2(outcome.result->ok(), qPrintable(outcome.result->error.text));
        const DavChanges& changes = outcome.result->value;
        QCOMPARE(changes.syncToken, QString("t2"));
        QCOMPARE(changes.changed.size(), 1); // neither the collection nor what lies outside it
        QCOMPARE(changes.changed[0].href, QUrl("https://dav.example.org/marie/alertes/a.ics"));
        QCOMPARE(changes.changed[0].etag, QString("\"1\""));
        QCOMPARE(changes.removed, QList<QUrl>{QUrl("https://dav.example.org/marie/alertes/b.ics")});
        QVERIFY(!changes.truncated);

        // QList::value returns a default request when none was sent, so the checks below fail
        // instead of reading out of range.
        const DavRequest& sent = transport.requests.value(0);
        // The sync query is a REPORT at depth 0 that carries the previous token t1 and asks for
        // sync level 1.
        QCOMPARE(sent.method, QByteArray("REPORT"));
        QCOMPARE(sent.headerValue("Depth"), QByteArray("0"));
        QVERIFY(sent.body.contains("sync-collection"));
        QVERIFY(sent.body.contains(">t1</"));
        QVERIFY(sent.body.contains("<d:sync-level>1</d:sync-level>"));
    }

    // A 507 on the collection's own href marks the report as cut. The result is still a success
    // that keeps the members that did come, with truncated set so the caller knows the changes are
    // incomplete.
    void aTruncatedReportSaysSo() {
        FakeDavTransport transport;
        transport.answer(
            207, multistatus(member("/marie/alertes/a.ics", "\"1\"") +
                             "<d:response><d:href>/marie/alertes/</d:href><d:status>HTTP/1.1 507 "
                             "Insufficient Storage</d:status></d:response><d:sync-token>t2</d:sync-token>"));
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavChanges> outcome;
        // An empty token asks for the changes from the beginning.
        collection.fetchChanges("", outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY(outcome.result->ok());
        QVERIFY(outcome.result->value.truncated);
    }

    // Maps each status, with or without a token, to the error kind the caller needs in order to
    // choose a fallback. Kinds are stored as int so the column needs no metatype of its own.
    void theCallerFallsBackWhenTheTokenOrReportIsRefused_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        const int invalid = int(DavError::Kind::TokenInvalid);
        const int unsupported = int(DavError::Kind::NotSupported);
        // clang-format off
        QTest::newRow("403 valid-sync-token") << "t1" << 403 << kValidSyncToken << invalid;
        QTest::newRow("409 valid-sync-token") << "t1" << 409 << kValidSyncToken << invalid;
        // 400 and 412 need no body to count against a sent token.
        QTest::newRow("400 to a token") << "t1" << 400 << QByteArray() << invalid;
        QTest::newRow("412 to a token") << "t1" << 412 << QByteArray() << invalid;
        // A bare 500 is blamed on the token only when one was sent; the same status without a
        // token is TryLater, as a row below shows.
        QTest::newRow("500 to a token (Xandikos)") << "t1" << 500 << QByteArray() << invalid;
        // 501 means the report itself is not supported, whether or not a token was sent.
        QTest::newRow("501") << "t1" << 501 << QByteArray() << unsupported;
        QTest::newRow("501 without token") << "" << 501 << QByteArray() << unsupported;
        // Without a token, 403 and 405 cannot concern a token, so they mean the report is not
        // supported.
        QTest::newRow("403 without token") << "" << 403 << QByteArray() << unsupported;
        QTest::newRow("405 without token") << "" << 405 << QByteArray() << unsupported;
        // 401 and 404 are Refused even with a token: they concern the password or the collection,
        // not the token.
        QTest::newRow("401 is the password") << "t1" << 401 << QByteArray() << int(DavError::Kind::Refused);
        QTest::newRow("404 is the collection") << "t1" << 404 << QByteArray() << int(DavError::Kind::Refused);
        QTest::newRow("503 is later") << "t1" << 503 << QByteArray() << int(DavError::Kind::TryLater);
        QTest::newRow("500 without token") << "" << 500 << QByteArray() << int(DavError::Kind::TryLater);
        // A 200 with an HTML body is not a multistatus at all and must not read as an empty
        // report.
        QTest::newRow("200 is no report") << "t1" << 200 << QByteArray("<html/>") << int(DavError::Kind::BadAnswer);
        // clang-format on
    }
    // Besides the kind, every error must carry a text that can be shown.
    void theCallerFallsBackWhenTheTokenOrReportIsRefused() {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        FakeDavTransport transport;
        transport.answer(status, body);
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavChanges> outcome;
        collection.fetchChanges(token, outcome.callback());
        QVERIFY(outcome.arrived());
        QCOMPARE(int(outcome.result->error.kind), kind);
        QVERIFY(!outcome.result->error.text.isEmpty());
    }

    // A 207 with no sync-token element is a BadAnswer, because accepting it would leave the next
    // sync without a token.
    void aReportWithoutANewTokenIsUnreadable() {
        FakeDavTransport transport;
        transport.answer(207, multistatus(member("/marie/alertes/a.ics", "\"1\"")));
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavChanges> outcome;
        collection.fetchChanges("t1", outcome.callback());
        QVERIFY(outcome.arrived());
        QCOMPARE(outcome.result->error.kind, DavError::Kind::BadAnswer);
    }

    // Answers to a member listing that must fail with a kind and never pass as a calendar with no
    // members.
    void aListingThatCannotBeReadIsNeverAnEmptyCalendar_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        const int bad = int(DavError::Kind::BadAnswer);
        // clang-format off
        QTest::newRow("truncated before the calendar") << 207 << multistatus(member("/marie/alertes/a.ics", "\"1\"")).left(150) << bad;
        QTest::newRow("empty 207") << 207 << QByteArray() << bad;
        // A 200 holding an HTML page is refused as BadAnswer rather than read as an empty
        // collection.
        QTest::newRow("portal page") << 200 << QByteArray("<html>Connectez-vous</html>") << bad;
        QTest::newRow("HTML error in 207") << 207 << QByteArray("<html><body>Oops</body></html>") << bad;
        // 502 is TryLater and 404 is Refused, so a gateway error and a vanished calendar are
        // handled differently.
        QTest::newRow("gateway") << 502 << QByteArray() << int(DavError::Kind::TryLater);
        QTest::newRow("gone") << 404 << QByteArray() << int(DavError::Kind::Refused);
        // clang-format on
    }
    // In every row the listing must fail with the row's kind.
    void aListingThatCannotBeReadIsNeverAnEmptyCalendar() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        FakeDavTransport transport;
        transport.answer(status, body);
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavListing> outcome;
        collection.listMembers(outcome.callback());
        QVERIFY(outcome.arrived());
        QCOMPARE(int(outcome.result->error.kind), kind);
    }

    // A listing says that what it does not name is gone only when it is complete: not when the server
    // marks the collection as cut (507), nor when the answer stops in the middle; its members still count.
    void aListingCutShortIsNotComplete_data() {
        // Every row holds the collection's own response plus a.ics and b.ics; only whether the
        // listing counts as complete changes.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("complete");
        // The collection's own entry, typed as a calendar collection, as servers list it first at
        // depth 1.
        const QByteArray self =
            "<d:response><d:href>/marie/alertes/</d:href><d:propstat><d:prop><d:resourcetype>"
            "<d:collection/><c:calendar/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK"
            "</d:status></d:propstat></d:response>";
        const QByteArray two =
            member("/marie/alertes/a.ics", "\"1\"") + member("/marie/alertes/b.ics", "\"2\"");
        // clang-format off
        QTest::newRow("whole") << multistatus(self + two) << true;
        // A 507 response on the collection's href after the members marks the listing as cut.
        QTest::newRow("507 on the collection") << multistatus(self + two + "<d:response><d:href>/marie/alertes/</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status></d:response>") << false;
        // Dropping the last 40 bytes removes the closing tags of the multistatus, of b.ics's
        // response and most of its propstat, so the body ends inside b.ics's response while a.ics
        // stays whole.
        QTest::newRow("stops in a response") << multistatus(self + two).left(multistatus(self + two).size() - 40) + "" << false;
        // clang-format on
    }
    // The listing succeeds in every row, and a.ics is listed first even when the listing is
    // incomplete.
    void aListingCutShortIsNotComplete() {
        QFETCH(QByteArray, body);
        QFETCH(bool, complete);
        FakeDavTransport transport;
        transport.answer(207, body);
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavListing> outcome;
        collection.listMembers(outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY2(outcome.result->ok(), qPrintable(outcome.result->error.text));
        QCOMPARE(outcome.value().complete, complete);
        QCOMPARE(outcome.value().members.first().href, QUrl("https://dav.example.org/marie/alertes/a.ics"));
    }

    void aListingHoldsCalendarObjectsOnly() {
        FakeDavTransport transport;
        const QByteArray sub =
            "<d:response><d:href>/marie/alertes/sub/</d:href><d:propstat><d:prop><d:resourcetype>"
            "<d:collection/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
            "</d:propstat></d:response>";
        // This entry has no resourcetype, but its image/png content type must keep it out of the
        // members.
        const QByteArray picture =
            "<d:response><d:href>/marie/alertes/p.png</d:href><d:propstat><d:prop>"
            "<d:getcontenttype>image/png</d:getcontenttype></d:prop><d:status>HTTP/1.1 200 OK"
            "</d:status></d:propstat></d:response>";
        const QByteArray self =
            "<d:response><d:href>/marie/alertes/</d:href><d:propstat><d:prop><d:resourcetype>"
            "<d:collection/><c:calendar/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK"
            "</d:status></d:propstat></d:response>";
        transport.answer(207, multistatus(self + member("/marie/alertes/a%40b.ics", "\"1\"") + sub + picture +
                                          member("https://evil.example.org/marie/alertes/x.ics", "\"2\"") +
                                          member("/marie/alertes/a@b.ics", "\"1\"")));
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavListing> outcome;
        collection.listMembers(outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY2(outcome.result->ok(), qPrintable(outcome.result->error.text));
        QVERIFY(outcome.result->value.complete);
        QCOMPARE(outcome.result->value.members.size(), 1);
        QCOMPARE(outcome.result->value.members[0].href,
                 QUrl("https://dav.example.org/marie/alertes/a@b.ics"));
        // Members are listed with a PROPFIND at depth 1.
        QCOMPARE(transport.requests[0].headerValue("Depth"), QByteArray("1"));
        QCOMPARE(transport.requests[0].method, QByteArray("PROPFIND"));
    }

    // Asks for 250 bodies. The expected request sizes 100, 100 and 50 imply batches of at most
    // 100. Answers follow the script in order: the first batch has 7.ics as 404, and the second
    // omits 199.ics. Found is 99 + 99 + 50 = 248, and both gaps come back as unknown, not as
    // deleted.
    void bodiesComeInBatchesAndWhatIsMissingIsUnknown() {
        FakeDavTransport transport;
        QList<QUrl> wanted;
        for (int i = 0; i < 250; ++i)
            wanted.append(QUrl(QString("https://dav.example.org/marie/alertes/%1.ics").arg(i)));
        auto withData = [](int i) {
            return "<d:response><d:href>/marie/alertes/" + QByteArray::number(i) +
                   ".ics</d:href><d:propstat><d:prop><d:getetag>\"e" + QByteArray::number(i) +
                   "\"</d:getetag><c:calendar-data>BEGIN:VCALENDAR</c:calendar-data></d:prop><d:status>HTTP/"
                   "1.1 200 "
                   "OK</d:status></d:propstat></d:response>";
        };
        // The first batch's answer, with 7.ics replaced by a 404 removal.
        QByteArray first;
        for (int i = 0; i < 100; ++i)
            first += i == 7 ? removed("/marie/alertes/7.ics") : withData(i);
        QByteArray second;
        for (int i = 100; i < 199; ++i) // 199 left out
            second += withData(i);
        QByteArray third;
        for (int i = 200; i < 250; ++i)
            third += withData(i);
        transport.answer(207, multistatus(first))
            .answer(207, multistatus(second))
            .answer(207, multistatus(third));
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavBodies> outcome;
        collection.fetchBodies(wanted, outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY2(outcome.result->ok(), qPrintable(outcome.result->error.text));
        QCOMPARE(transport.requests.size(), 3);
        // The multiget body lists the wanted members as server-relative hrefs, 100 in the first
        // request and the remaining 50 in the third.
        QCOMPARE(transport.requests[0].body.count("<d:href>"), 100);
        QCOMPARE(transport.requests[2].body.count("<d:href>"), 50);
        QVERIFY(transport.requests[0].body.contains("<d:href>/marie/alertes/0.ics</d:href>"));
        QCOMPARE(outcome.result->value.found.size(), 248);
        QCOMPARE(outcome.result->value.found[0].etag, QString("\"e0\""));
        QCOMPARE(outcome.result->value.found[0].calendar, QByteArray("BEGIN:VCALENDAR"));
        // Absence is not deletion: a 404 member of a multiget and a member left out are unknown for now.
        QList<QUrl> unknown;
        // Neither gap is unreadable: the server simply did not give them.
        for (const DavUnknown& member : outcome.result->value.unknown) {
            unknown << member.href;
            QVERIFY(!member.unreadable);
        }
        QCOMPARE(unknown, QList<QUrl>({QUrl("https://dav.example.org/marie/alertes/7.ics"),
                                       QUrl("https://dav.example.org/marie/alertes/199.ics")}));
    }

    // A member the server will not give (403), or serves with a character XML forbids, is unknown with the
    // reason; the others of the answer still come.
    void oneMemberThatCannotBeReadSpoilsOnlyItself() {
        // a.ics gets a 403, c.ics carries an ESC control byte that XML forbids in text, and b.ics
        // is good. Only b.ics may be found, while a.ics and c.ics are unknown, each with its own
        // reason.
        FakeDavTransport transport;
        const QByteArray good =
            "<d:response><d:href>/marie/alertes/b.ics</d:href><d:propstat><d:prop><d:getetag>\"2\""
            "</d:getetag><c:calendar-data>BEGIN:VCALENDAR</c:calendar-data></d:prop>"
            "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
        const QByteArray escape =
            "<d:response><d:href>/marie/alertes/c.ics</d:href><d:propstat><d:prop><d:getetag>\"3\""
            "</d:getetag><c:calendar-data>SUMMARY:Pi\x1b[31mge</c:calendar-data></d:prop>"
            "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
        transport.answer(
            207, multistatus("<d:response><d:href>/marie/alertes/a.ics</d:href><d:status>HTTP/1.1 403 "
                             "Forbidden</d:status></d:response>" +
                             escape + good));
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavBodies> outcome;
        collection.fetchBodies({QUrl("https://dav.example.org/marie/alertes/a.ics"),
                                QUrl("https://dav.example.org/marie/alertes/b.ics"),
                                QUrl("https://dav.example.org/marie/alertes/c.ics")},
                               outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY2(outcome.result->ok(), qPrintable(outcome.result->error.text));
        QCOMPARE(outcome.value().found.size(), 1);
        QCOMPARE(outcome.value().found.first().href, QUrl("https://dav.example.org/marie/alertes/b.ics"));
        QCOMPARE(outcome.value().unknown.size(), 2);
        // The order of the unknown members is not part of the contract, so the 403 one is picked
        // by its file name and the other is taken as the unreadable one.
        const DavUnknown& forbidden = outcome.value().unknown[0].href.fileName() == "a.ics"
                                          ? outcome.value().unknown[0]
                                          : outcome.value().unknown[1];
        const DavUnknown& odd = &forbidden == &outcome.value().unknown[0] ? outcome.value().unknown[1]
                                                                          : outcome.value().unknown[0];
        QVERIFY(!forbidden.unreadable);
        QVERIFY(forbidden.reason.contains("403"));
        // Only the body with the forbidden byte is unreadable. Its reason shows the byte as "\e",
        // and its text keeps the readable part.
        QVERIFY(odd.unreadable);
        QVERIFY2(odd.reason.contains("\\e"), qPrintable(odd.reason));
        QVERIFY(odd.text.contains("Pi"));
    }

    // SabreDAV 1.8 answers a whole multiget with 404 for one member it no longer has: the others are asked
    // one by one.
    void aMultigetRefusedWholeIsAskedMemberByMember() {
        // The multiget as a whole gets a 404, then each member is asked alone. The script's second
        // and third answers fit asking a.ics and then b.ics, so a.ics stays unknown and b.ics is
        // found, for three requests in all.
        FakeDavTransport transport;
        const QByteArray b =
            "<d:response><d:href>/marie/alertes/b.ics</d:href><d:propstat><d:prop><d:getetag>\"2\""
            "</d:getetag><c:calendar-data>BEGIN:VCALENDAR</c:calendar-data></d:prop>"
            "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
        transport.answer(404).answer(404).answer(207, multistatus(b));
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavBodies> outcome;
        collection.fetchBodies({QUrl("https://dav.example.org/marie/alertes/a.ics"),
                                QUrl("https://dav.example.org/marie/alertes/b.ics")},
                               outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY2(outcome.result->ok(), qPrintable(outcome.result->error.text));
        QCOMPARE(transport.requests.size(), 3);
        QCOMPARE(outcome.value().found.size(), 1);
        QCOMPARE(outcome.value().unknown.size(), 1);
        QCOMPARE(outcome.value().unknown.first().href, QUrl("https://dav.example.org/marie/alertes/a.ics"));
    }

    // An empty list of wanted members succeeds at once with nothing sent.
    void noBodiesAskedNoRequest() {
        FakeDavTransport transport;
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavBodies> outcome;
        collection.fetchBodies({}, outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY(outcome.result->ok());
        QVERIFY(transport.requests.isEmpty());
    }

    // Creating, updating and removing one member. The update's answer names its header "etag" in
    // lower case, and its value must still be read. Each answer's strong etag becomes the version
    // that the next request is conditioned on.
    void writesAreConditional() {
        FakeDavTransport transport;
        transport.answer(201, {}, {{"ETag", "\"n1\""}}).answer(204, {}, {{"etag", "\"n2\""}}).answer(204);
        CalDavCollection collection(transport, clock, kCollection);
        // A member's address is the collection address plus the uid and ".ics".
        const QUrl href = collection.memberFor("uid-1");
        QCOMPARE(href, QUrl("https://dav.example.org/marie/alertes/uid-1.ics"));

        Outcome<DavWritten> created;
        collection.create(href, kCalendar, created.callback());
        QVERIFY(created.arrived());
        QCOMPARE(created.result->value.etag, QString("\"n1\""));
        Outcome<DavWritten> updated;
        collection.update(href, "\"n1\"", kCalendar, updated.callback());
        QVERIFY(updated.arrived());
        QCOMPARE(updated.result->value.etag, QString("\"n2\""));
        Outcome<DavNothing> removedOne;
        collection.remove(href, "\"n2\"", removedOne.callback());
        QVERIFY(removedOne.arrived());
        QVERIFY(removedOne.result->ok());

        // Creation is a PUT with If-None-Match "*", so it cannot overwrite an existing member.
        QCOMPARE(transport.requests[0].method, QByteArray("PUT"));
        QCOMPARE(transport.requests[0].headerValue("If-None-Match"), QByteArray("*"));
        QCOMPARE(transport.requests[0].headerValue("Content-Type"),
                 QByteArray("text/calendar; charset=utf-8"));
        QCOMPARE(transport.requests[0].body, kCalendar);
        // An update is conditioned only on the known version, with If-Match and no If-None-Match.
        QCOMPARE(transport.requests[1].headerValue("If-Match"), QByteArray("\"n1\""));
        QVERIFY(transport.requests[1].headerValue("If-None-Match").isEmpty());
        // Removal is a DELETE conditioned on the version last written.
        QCOMPARE(transport.requests[2].method, QByteArray("DELETE"));
        QCOMPARE(transport.requests[2].headerValue("If-Match"), QByteArray("\"n2\""));
    }

    // A created member whose answer has no ETag, or only a weak one, must succeed with its version
    // left empty instead of storing a value that If-Match could not use.
    void aPutAnsweredWithoutAStrongEtagLeavesItUnknown_data() {
        QTest::addColumn<Headers>("headers");
        QTest::newRow("none") << Headers{};
        QTest::newRow("weak") << Headers{{"ETag", "W/\"n1\""}};
    }
    void aPutAnsweredWithoutAStrongEtagLeavesItUnknown() {
        QFETCH(Headers, headers);
        FakeDavTransport transport;
        transport.answer(201, {}, headers);
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavWritten> created;
        collection.create(collection.memberFor("u"), kCalendar, created.callback());
        QVERIFY(created.arrived());
        QVERIFY(created.result->ok());
        QVERIFY(created.result->value.etag.isEmpty());
    }

    // A failed condition is told apart from other failures. 412 from any write, and 404 from an
    // update, mean the member changed or is gone (Precondition). 403 is Refused and 507 is
    // TryLater.
    void preconditionsFailedAreToldApart_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        const int precondition = int(DavError::Kind::Precondition);
        QTest::newRow("create 412") << "create" << 412 << precondition;
        QTest::newRow("update 412") << "update" << 412 << precondition;
        QTest::newRow("update 404") << "update" << 404 << precondition;
        QTest::newRow("remove 412") << "remove" << 412 << precondition;
        QTest::newRow("create 403") << "create" << 403 << int(DavError::Kind::Refused);
        QTest::newRow("update 507") << "update" << 507 << int(DavError::Kind::TryLater);
    }
    // Each operation gets the row's single scripted answer, and the check on the request count
    // shows that it is sent only once.
    void preconditionsFailedAreToldApart() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(int, kind);
        FakeDavTransport transport;
        transport.answer(status);
        CalDavCollection collection(transport, clock, kCollection);
        const QUrl href = collection.memberFor("u");
        DavError error;
        if (operation == "remove") {
            Outcome<DavNothing> outcome;
            collection.remove(href, "\"1\"", outcome.callback());
            QVERIFY(outcome.arrived());
            error = outcome.result->error;
        } else {
            Outcome<DavWritten> outcome;
            if (operation == "create")
                collection.create(href, kCalendar, outcome.callback());
            else
                collection.update(href, "\"1\"", kCalendar, outcome.callback());
            QVERIFY(outcome.arrived());
            error = outcome.result->error;
        }
        QCOMPARE(int(error.kind), kind);
        QCOMPARE(transport.requests.size(), 1); // never a blind retry
    }

    // Removing a member that is already gone (404) counts as success.
    void removingWhatIsGoneIsDone() {
        FakeDavTransport transport;
        transport.answer(404);
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavNothing> outcome;
        collection.remove(collection.memberFor("u"), "\"1\"", outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY(outcome.result->ok());
    }

    // Three writes are refused before anything is sent: a creation outside the collection path, an
    // update whose path climbs out through "..", and a removal with an empty version, which would
    // be unconditional.
    void nothingIsWrittenOutsideTheCollectionNorWithoutAVersion() {
        FakeDavTransport transport;
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavWritten> outside;
        collection.create(QUrl("https://dav.example.org/marie/other/x.ics"), kCalendar, outside.callback());
        QVERIFY(outside.arrived());
        QCOMPARE(outside.result->error.kind, DavError::Kind::Refused);
        Outcome<DavWritten> climbing;
        collection.update(QUrl("https://dav.example.org/marie/alertes/../x.ics"), "\"1\"", kCalendar,
                          climbing.callback());
        QVERIFY(climbing.arrived());
        QCOMPARE(climbing.result->error.kind, DavError::Kind::Refused);
        Outcome<DavNothing> blind;
        collection.remove(collection.memberFor("u"), "", blind.callback());
        QVERIFY(blind.arrived());
        QCOMPARE(blind.result->error.kind, DavError::Kind::Precondition);
        QVERIFY(transport.requests.isEmpty());
    }

    // Retry-After as a number is taken as seconds. As an HTTP date it is counted from the fake
    // clock: 13:05 minus 13:00 gives 300. A missing header gives -1.
    void aBusyServerSaysWhenToComeBack_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("seconds");
        QTest::newRow("503 seconds") << 503 << QByteArray("120") << 120;
        QTest::newRow("503 date") << 503 << QByteArray("Sun, 01 Mar 2026 13:05:00 GMT") << 300;
        QTest::newRow("429 seconds") << 429 << QByteArray("30") << 30;
        QTest::newRow("503 silent") << 503 << QByteArray() << -1;
    }
    // Both 503 and 429 must allow a later retry, carrying the delay from the row.
    void aBusyServerSaysWhenToComeBack() {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, seconds);
        FakeDavTransport transport;
        Headers headers;
        if (!retryAfter.isEmpty())
            headers.append({"Retry-After", retryAfter});
        transport.answer(status, {}, headers);
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavCollectionState> outcome;
        collection.fetchState(outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY(outcome.result->error.mayRetryLater());
        QCOMPARE(outcome.result->error.retryAfterSeconds, seconds);
    }

    // The collection state is its sync-token and its ctag from the calendarserver namespace. The
    // collection is built without a trailing slash, yet the request must go to the address with
    // the slash, and the answer's href without a slash must still match the collection.
    void theStateIsTheCalendarsTokenAndTag() {
        FakeDavTransport transport;
        transport.answer(207,
                         multistatus("<d:response><d:href>/marie/alertes</d:href><d:propstat><d:prop>"
                                     "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
                                     "<d:sync-token>t9</d:sync-token><g:getctag xmlns:g=\"http://"
                                     "calendarserver.org/ns/\">c9</g:getctag></d:prop><d:status>HTTP/1.1 200 "
                                     "OK</d:status></d:propstat></d:response>"));
        CalDavCollection collection(transport, clock, QUrl("https://dav.example.org/marie/alertes"));
        Outcome<DavCollectionState> outcome;
        collection.fetchState(outcome.callback());
        QVERIFY(outcome.arrived());
        QVERIFY2(outcome.result->ok(), qPrintable(outcome.result->error.text));
        QCOMPARE(outcome.result->value.syncToken, QString("t9"));
        QCOMPARE(outcome.result->value.ctag, QString("c9"));
        QCOMPARE(transport.requests[0].url, kCollection);
        // The state is asked at depth 0 with an XML body of type application/xml in UTF-8.
        QCOMPARE(transport.requests[0].headerValue("Depth"), QByteArray("0"));
        QCOMPARE(transport.requests[0].headerValue("Content-Type"),
                 QByteArray("application/xml; charset=utf-8"));
    }

    // A collection whose resourcetype lacks calendar is refused, with a text saying it is not a
    // calendar.
    void anAddressThatIsNoCalendarIsRefused() {
        FakeDavTransport transport;
        transport.answer(207,
                         multistatus("<d:response><d:href>/marie/alertes/</d:href><d:propstat><d:prop>"
                                     "<d:resourcetype><d:collection/></d:resourcetype></d:prop><d:status>"
                                     "HTTP/1.1 200 OK</d:status></d:propstat></d:response>"));
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavCollectionState> outcome;
        collection.fetchState(outcome.callback());
        QVERIFY(outcome.arrived());
        QCOMPARE(outcome.result->error.kind, DavError::Kind::Refused);
        QVERIFY(outcome.result->error.text.contains("n'est pas un agenda"));
    }

    // Each answer's final URL differs from the one asked, as after a redirect. Listing and body
    // fetch must both be refused, and the listing's text names the new address, so the calendar is
    // found again instead of its members being mixed up.
    void aCalendarThatMovedMustBeFoundAgain() {
        // The transport followed a redirect: the members' addresses moved with the calendar.
        FakeDavTransport transport;
        DavResponse moved;
        moved.status = 207;
        moved.url = QUrl("https://dav.example.org/new/alertes/");
        moved.body = multistatus(member("/new/alertes/", "\"c\"") + member("/new/alertes/a.ics", "\"1\""));
        // Two copies, one for the listing and one for the body fetch.
        transport.script = {moved, moved};
        CalDavCollection collection(transport, clock, kCollection);
        Outcome<DavListing> listing;
        collection.listMembers(listing.callback());
        QVERIFY(listing.arrived());
        QCOMPARE(listing.result->error.kind, DavError::Kind::Refused);
        QVERIFY2(listing.result->error.text.contains(
                     "annonce une nouvelle adresse (https://dav.example.org/new/alertes/)"),
                 qPrintable(listing.result->error.text));
        Outcome<DavBodies> bodies;
        collection.fetchBodies({collection.memberFor("a")}, bodies.callback());
        QVERIFY(bodies.arrived());
        QCOMPARE(bodies.result->error.kind, DavError::Kind::Refused);
    }

    // The collection is destroyed before the loop runs. Its callback must not run while the loop
    // turns for 50 ms, even though the script holds an answer.
    void aClientDestroyedMeanwhileCallsNoOneBack() {
        FakeDavTransport transport;
        transport.answer(207, multistatus(""));
        int calls = 0;
        {
            CalDavCollection collection(transport, clock, kCollection);
            collection.listMembers([&calls](const DavResult<DavListing>&) { ++calls; });
        }
        QTest::qWait(50);
        QCOMPARE(calls, 0);
    }
};

// Runs the tests with a non-GUI application object, since no widget is involved.
QTEST_GUILESS_MAIN(TestCalDavCollection)
#include "tst_caldavcollection.moc"
