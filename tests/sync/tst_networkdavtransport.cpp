/*
 * Runs the real NetworkDavTransport against ScriptedHttpServer instances on loopback addresses. It
 * checks redirects, where credentials go, certificate checks, time and size limits, and callbacks.
 * exchange() sends one request and spins the event loop until the callback runs, so each test
 * reads a Sent with the answer and the callback count. The servers record every request and
 * connection, which the tests count to prove what was or was not sent. initTestCase makes
 * certificates with openssl. Tests trust them by changing the process-wide default SSL
 * configuration, and restore it right after the exchange so a failing check cannot leave it
 * changed.
 */
#include "platform/fake/fakeplatform.h"
#include "support/davoutcome.h"
#include "support/scriptedhttpserver.h"
#include "sync/caldavdiscovery.h"
#include "sync/networkdavtransport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

// The real transport against small servers of the test's own on 127.0.0.1 and 127.0.0.2: redirects,
// credentials and where they go, certificates, silence and size.
namespace {

using Answer = ScriptedHttpServer::Request;
using Headers = QList<QPair<QByteArray, QByteArray>>;

// The smallest valid multistatus, used as the body of every successful answer here.
const QByteArray kMultistatus = "<multistatus xmlns=\"DAV:\"/>";
// Realm and nonce shared by every challenge, so rightDigest can recompute the expected response
// from the same values.
const QByteArray kRealm = "Ilvane test";
const QByteArray kNonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
// A second loopback address: another host for the transport, still on this computer.
const QHostAddress kOtherHost("127.0.0.2");

const QByteArray kPropfind =
    R"(<?xml version="1.0"?><d:propfind xmlns:d="DAV:"><d:prop><d:getetag/></d:prop></d:propfind>)";

// What exchange() saw: the last answer given and how many times the callback ran, so a doubled
// callback shows as calls above 1.
struct Sent {
    std::optional<DavResponse> response;
    int calls = 0;
};

// Sends one request and waits for its answer.
Sent exchange(DavTransport& transport, const DavRequest& request, int waitMs = 10000) {
    // A local context is enough because exchange waits for the answer before it goes out of scope.
    QObject context;
    Sent sent;
    transport.send(request, &context, [&sent](const DavResponse& response) {
        sent.response = response;
        ++sent.calls;
    });
    if (sent.calls != 0)
        return {}; // answered inside send(): never allowed
    (void)QTest::qWaitFor([&sent] { return sent.calls > 0; }, waitMs);
    return sent;
}

// A Depth 1 PROPFIND asking only for getetag. The header calls chain on the request.
DavRequest propfind(const QUrl& url) {
    DavRequest request{"PROPFIND", url, {}, kPropfind};
    request.header("Depth", "1").header("Content-Type", "application/xml; charset=utf-8");
    return request;
}

// The path must begin with a slash, because it is pasted right after the port.
QUrl local(int port, const QString& path, const QString& scheme = "http") {
    return QUrl(QString("%1://127.0.0.1:%2%3").arg(scheme).arg(port).arg(path));
}

// Lower-case hex MD5, the form in which Digest hashes are built and compared.
QByteArray md5(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), -1 when absent.
qint64 statusKib(const QByteArray& field) {
    // A line reads as "Field: value kB", and the number before the unit is returned. -1 also comes
    // back when the file cannot be opened.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the process's peak resident size (VmHWM) afresh from its current size.
bool resetPeakMemory() {
    QFile clear("/proc/self/clear_refs");
    // True only when both the open and the single-byte write succeed, so a kernel without this
    // file makes it false.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The parameters of a Digest authorization header.
QHash<QByteArray, QByteArray> digestFields(QByteArray header) {
    QHash<QByteArray, QByteArray> fields;
    // Drops the scheme word up to the first space, which leaves the comma-separated parameters.
    header = header.mid(header.indexOf(' ') + 1);
    // Each name=value, where the value is either quoted (group 2) or bare up to a comma or blank
    // (group 3).
    static const QRegularExpression field("(\\w+)=(?:\"([^\"]*)\"|([^,\\s]*))");
    for (const auto& match : field.globalMatch(QString::fromLatin1(header))) {
        // An empty quoted value falls back to group 3, which is then empty as well.
        const QString value = match.captured(2).isEmpty() ? match.captured(3) : match.captured(2);
        fields.insert(match.captured(1).toLatin1(), value.toLatin1());
    }
    return fields;
}

// Marie's account at `address`.
NetworkDavTransport::Credentials account(const QUrl& address, const QString& knownScheme = {},
                                         const QString& password = "secret") {
    // The last field is the scheme a previous transport learned, empty when none is known.
    return {"marie", password, address, knownScheme};
}

QByteArray basicOf(const QString& user, const QString& password) {
    return "Basic " + (user + ':' + password).toUtf8().toBase64();
}

// Recomputes the qop=auth Digest response from the known password, realm and nonce, plus the uri,
// nc and cnonce the client sent. It then compares the result and the user name with the client's.
bool rightDigest(const Answer& request) {
    const QByteArray header = request.headers.value("authorization");
    if (!header.startsWith("Digest "))
        return false;
    const auto fields = digestFields(header);
    const QByteArray ha1 = md5("marie:" + kRealm + ":secret");
    const QByteArray ha2 = md5(request.method + ":" + fields.value("uri"));
    const QByteArray expected =
        md5(ha1 + ":" + kNonce + ":" + fields.value("nc") + ":" + fields.value("cnonce") + ":auth:" + ha2);
    return fields.value("response") == expected && fields.value("username") == "marie";
}

// A server that asks for marie:secret by this scheme ("Basic" or "Digest") and answers 207 once given.
ScriptedHttpServer::Handler askingFor(const QByteArray& scheme) {
    return [scheme](const Answer& request) {
        const bool right = scheme == "Digest"
                               ? rightDigest(request)
                               : request.headers.value("authorization") == basicOf("marie", "secret");
        if (right)
            return ScriptedHttpServer::answer(207, kMultistatus);
        // Each challenge offers only the scheme asked for, so the transport cannot choose another
        // one.
        const QByteArray challenge =
            scheme == "Digest" ? "Digest realm=\"" + kRealm + "\", qop=\"auth\", nonce=\"" + kNonce +
                                     "\", algorithm=MD5, opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""
                               : "Basic realm=\"" + kRealm + "\"";
        return ScriptedHttpServer::answer(401, "no", {{"WWW-Authenticate", challenge}});
    };
}

// Counts the recorded requests that carried an Authorization header at all, whether right or
// wrong. Header names are looked up in lower case, as the server records them.
int withAuthorization(const ScriptedHttpServer& server) {
    int count = 0;
    for (const Answer& request : server.requests)
        count += request.headers.contains("authorization") ? 1 : 0;
    return count;
}

} // namespace

class TestNetworkDavTransport : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QSslConfiguration trustedServer;   // CN and address 127.0.0.1
    QSslConfiguration otherNameServer; // made for "ilvane.invalid"
    QSslConfiguration otherHostServer; // CN and address 127.0.0.2

    // Has openssl write a self-signed key and certificate, valid two days, into the temporary
    // folder, and builds a server configuration from them. Any failure returns a null
    // configuration, which initTestCase rejects.
    QSslConfiguration makeServer(const QString& name, const QString& altName) {
        const QString key = folder.filePath(name + ".key");
        const QString cert = folder.filePath(name + ".pem");
        QProcess openssl;
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                       "2", "-subj", "/CN=" + name, "-addext", "subjectAltName=" + altName});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return {};
        QFile keyFile(key);
        QFile certFile(cert);
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
            return {};
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certFile.readAll()));
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        // The server asks the client for no certificate.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        return configuration;
    }

    // Makes the client's default configuration trust this server's certificate, as if an authority of
    // the system had signed it.
    static void trust(const QSslConfiguration& server) {
        // This changes the process-wide default, so every caller saves it first and restores it
        // after its exchange.
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> authorities = client.caCertificates();
        authorities.append(server.localCertificate());
        client.setCaCertificates(authorities);
        QSslConfiguration::setDefaultConfiguration(client);
    }

private slots:
    // Without SSL support the whole run fails, because several tests need https servers.
    void initTestCase() {
        QVERIFY(QSslSocket::supportsSsl());
        trustedServer = makeServer("127.0.0.1", "IP:127.0.0.1");
        otherNameServer = makeServer("ilvane.invalid", "DNS:ilvane.invalid");
        otherHostServer = makeServer("127.0.0.2", "IP:127.0.0.2");
        QVERIFY2(!trustedServer.isNull() && !otherNameServer.isNull() && !otherHostServer.isNull(),
                 "openssl made no certificate");
    }

    void redirectsKeepTheMethodAndTheBody_data() {
        QTest::addColumn<int>("status");
        for (int status : {301, 302, 303, 307, 308})
            QTest::newRow(QByteArray::number(status)) << status;
    }
    // Even 303 keeps PROPFIND, its body and its Depth header here, unlike the PUT in the next
    // test.
    void redirectsKeepTheMethodAndTheBody() {
        QFETCH(int, status);
        ScriptedHttpServer server([status](const Answer& request) {
            if (request.target == "/.well-known/caldav")
                return ScriptedHttpServer::answer(status, {}, {{"Location", "/dav/"}});
            return ScriptedHttpServer::answer(207, "<multistatus xmlns=\"DAV:\"/>");
        });
        NetworkDavTransport transport({});
        const Sent sent = exchange(transport, propfind(local(server.port(), "/.well-known/caldav")));
        QCOMPARE(sent.calls, 1);
        QCOMPARE(sent.response->status, 207);
        // The answer's url is where it finally came from, after the redirect.
        QCOMPARE(sent.response->url, local(server.port(), "/dav/"));
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests[1].method, QByteArray("PROPFIND"));
        QCOMPARE(server.requests[1].target, QByteArray("/dav/"));
        QCOMPARE(server.requests[1].body, kPropfind);
        QCOMPARE(server.requests[1].headers.value("depth"), QByteArray("1"));
    }

    // A 303 answer to a PUT is followed with a GET that has no body.
    void seeOtherTurnsAPutIntoAGet() {
        ScriptedHttpServer server([](const Answer& request) {
            if (request.method == "PUT")
                return ScriptedHttpServer::answer(303, {}, {{"Location", "/done"}});
            return ScriptedHttpServer::answer(200, "ok");
        });
        NetworkDavTransport transport({});
        const Sent sent =
            exchange(transport, DavRequest{"PUT", local(server.port(), "/a.ics"), {}, "BEGIN:VCALENDAR"});
        QCOMPARE(sent.response->status, 200);
        QCOMPARE(server.requests[1].method, QByteArray("GET"));
        QVERIFY(server.requests[1].body.isEmpty());
    }

    // With maxRedirects at 3, the transport sends the first request and three redirected ones,
    // four in all, and then refuses.
    void endlessRedirectsEnd() {
        ScriptedHttpServer server([](const Answer& request) {
            return ScriptedHttpServer::answer(307, {}, {{"Location", request.target + "x"}});
        });
        NetworkDavTransport::Limits limits;
        limits.maxRedirects = 3;
        NetworkDavTransport transport({}, limits);
        const Sent sent = exchange(transport, propfind(local(server.port(), "/a")));
        QCOMPARE(sent.response->failure, DavResponse::Failure::Refused);
        QVERIFY(sent.response->failureText.contains("sans fin"));
        QCOMPARE(server.requests.size(), 4);
    }

    void plainHttpAwayFromThisComputerIsRefusedBeforeAnyConnection() {
        // Whatever the transport tried would reach this proxy, never the outside address.
        ScriptedHttpServer proxy([](const Answer&) { return ScriptedHttpServer::answer(502); });
        // The application proxy is process-wide, so it is restored right after the exchange,
        // before any check can leave the test early.
        const QNetworkProxy before = QNetworkProxy::applicationProxy();
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", quint16(proxy.port())));
        // An outside address over plain http, for an account whose known Basic scheme would
        // otherwise send the credentials on the first request.
        NetworkDavTransport transport(account(QUrl("http://192.0.2.10/"), "Basic"));
        const Sent sent = exchange(transport, propfind(QUrl("http://192.0.2.10/dav/")));
        QNetworkProxy::setApplicationProxy(before);
        QCOMPARE(sent.calls, 1);
        QCOMPARE(sent.response->failure, DavResponse::Failure::Refused);
        QVERIFY(sent.response->failureText.contains("non chiffrée"));
        // The refusal comes before any connection, so even the proxy saw nothing.
        QVERIFY(proxy.requests.isEmpty());
    }

    void aRedirectToPlainHttpAwayFromThisComputerIsRefused() {
        ScriptedHttpServer server([](const Answer&) {
            return ScriptedHttpServer::answer(301, {}, {{"Location", "http://192.0.2.10/dav/"}});
        });
        NetworkDavTransport transport({});
        const Sent sent = exchange(transport, propfind(local(server.port(), "/")));
        QCOMPARE(sent.response->failure, DavResponse::Failure::Refused);
        // Only the first request reached the server, so the redirect was not followed.
        QCOMPARE(server.requests.size(), 1);
    }

    // Each row gives the account's address, the final status and how many requests the server
    // sees. Credentials go only when the account's address has the server's scheme, host and port,
    // and they go at most once. Case differences and an extra path in the address do not matter.
    void basicCredentialsAreGivenOnceAndARefusalEndsTheRequest_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("challenge");
        QTest::addColumn<QString>("address"); // the account's; %1 is the server's port
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        const QByteArray basic = "Basic realm=\"Ilvane test\"";
        const QString same = "http://127.0.0.1:%1/";
        // clang-format off
        QTest::newRow("right") << "hélène" << "s3cr€t" << basic << same << 207 << 2;
        QTest::newRow("right, UTF-8 said") << "hélène" << "s3cr€t" << basic + ", charset=\"UTF-8\"" << same << 207 << 2;
        QTest::newRow("right, the origin written otherwise") << "hélène" << "s3cr€t" << basic << "HTTP://127.0.0.1:%1/some/where/" << 207 << 2;
        QTest::newRow("wrong") << "hélène" << "faux" << basic << same << 401 << 2;
        // With an empty user and password, the 401 comes back at once with no second try.
        QTest::newRow("none") << "" << "" << basic << same << 401 << 1;
        QTest::newRow("no account address") << "hélène" << "s3cr€t" << basic << "" << 401 << 1;
        QTest::newRow("the account on another port") << "hélène" << "s3cr€t" << basic << "http://127.0.0.1:1/" << 401 << 1;
        QTest::newRow("the account over https") << "hélène" << "s3cr€t" << basic << "https://127.0.0.1:%1/" << 401 << 1;
        // clang-format on
    }
    void basicCredentialsAreGivenOnceAndARefusalEndsTheRequest() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QByteArray, challenge);
        QFETCH(QString, address);
        QFETCH(int, status);
        QFETCH(int, requests);
        // Accents travel as UTF-8, as servers read them.
        const QByteArray right = basicOf("hélène", "s3cr€t");
        ScriptedHttpServer server([&](const Answer& request) {
            if (request.headers.value("authorization") == right)
                return ScriptedHttpServer::answer(207, kMultistatus);
            return ScriptedHttpServer::answer(401, "no", {{"WWW-Authenticate", challenge}});
        });
        // Rows containing %1 get the server's port. Others, such as the empty address or port 1,
        // are used as written.
        const QUrl origin = address.contains("%1") ? QUrl(address.arg(server.port())) : QUrl(address);
        NetworkDavTransport transport({user, password, origin, {}});
        const Sent sent = exchange(transport, propfind(local(server.port(), "/")));
        QCOMPARE(sent.calls, 1);
        QCOMPARE(sent.response->status, status);
        QCOMPARE(server.requests.size(), requests);
        // Each request after the first carried an Authorization header, and the first did not.
        QCOMPARE(withAuthorization(server), requests - 1);
        QCOMPARE(transport.learnedScheme(), status == 207 ? QString("Basic") : QString());
        if (status == 207) { // learned: the next request goes with them at once
            QCOMPARE(exchange(transport, propfind(local(server.port(), "/other/"))).response->status, 207);
            // Only one more request: the learned scheme puts the credentials on the first try.
            QCOMPARE(server.requests.size(), requests + 1);
        }
    }

    // The right Digest password works and is learned. A wrong one ends at 401 and learns nothing.
    // An account for another origin adds no Authorization header at all.
    void digestCredentialsWork() {
        ScriptedHttpServer server(askingFor("Digest"));
        NetworkDavTransport right(account(server.url("/")));
        QCOMPARE(exchange(right, propfind(local(server.port(), "/dav/"))).response->status, 207);
        QCOMPARE(right.learnedScheme(), QString("Digest"));
        QCOMPARE(exchange(right, propfind(local(server.port(), "/dav/other/"))).response->status, 207);
        NetworkDavTransport wrong(account(server.url("/"), {}, "wrong"));
        QCOMPARE(exchange(wrong, propfind(local(server.port(), "/dav/"))).response->status, 401);
        QCOMPARE(wrong.learnedScheme(), QString());
        // Snapshot of the count, so that the third transport's requests, which must add nothing,
        // can be told apart.
        const int given = withAuthorization(server);
        NetworkDavTransport elsewhere(account(QUrl("http://127.0.0.1:1/")));
        QCOMPARE(exchange(elsewhere, propfind(local(server.port(), "/dav/"))).response->status, 401);
        QCOMPARE(withAuthorization(server), given);
    }

    // The scheme an earlier transport learned spares the first round trip for Basic, never for Digest.
    void aKnownSchemeSparesARoundTrip_data() {
        QTest::addColumn<QString>("known");
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("firstCarries");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("learned");
        // clang-format off
        QTest::newRow("Basic learned") << "" << QByteArray("Basic") << false << "secret" << false << 207 << 2 << "Basic";
        QTest::newRow("Basic known") << "Basic" << QByteArray("Basic") << false << "secret" << true << 207 << 1 << "Basic";
        // The known scheme matches whatever its letter case.
        QTest::newRow("Basic known, over https") << "basic" << QByteArray("Basic") << true << "secret" << true << 207 << 1 << "Basic";
        // A known Basic with a wrong password gets one 401 with no retry, and learns nothing.
        QTest::newRow("Basic known, refused") << "Basic" << QByteArray("Basic") << false << "wrong" << true << 401 << 1 << "";
        QTest::newRow("Digest learned") << "" << QByteArray("Digest") << false << "secret" << false << 207 << 3 << "Digest";
        QTest::newRow("Digest known") << "Digest" << QByteArray("Digest") << false << "secret" << false << 207 << 2 << "Digest";
        QTest::newRow("Digest known, refused") << "Digest" << QByteArray("Digest") << false << "wrong" << false << 401 << 2 << "";
        QTest::newRow("Basic known, Digest now") << "Basic" << QByteArray("Digest") << false << "secret" << true << 207 << 3 << "Digest";
        // A known scheme the transport does not support counts as none, so the first request
        // carries nothing.
        QTest::newRow("nonsense known") << "Bearer" << QByteArray("Basic") << false << "secret" << false << 207 << 2 << "Basic";
        // clang-format on
    }
    void aKnownSchemeSparesARoundTrip() {
        QFETCH(QString, known);
        QFETCH(QByteArray, asked);
        QFETCH(bool, https);
        QFETCH(QString, password);
        QFETCH(bool, firstCarries);
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(QString, learned);
        // Saved before trust() alters it and restored right after the exchange.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        if (https)
            trust(trustedServer);
        // A null configuration makes the server speak plain http.
        ScriptedHttpServer server(askingFor(asked), https ? trustedServer : QSslConfiguration());
        const QString scheme = https ? "https" : "http";
        NetworkDavTransport transport(account(server.url("/", scheme), known, password));
        const Sent sent = exchange(transport, propfind(server.url("/dav/", scheme)));
        QSslConfiguration::setDefaultConfiguration(before);
        QCOMPARE(sent.response->status, status);
        QCOMPARE(server.requests.size(), requests);
        QCOMPARE(server.requests[0].headers.contains("authorization"), firstCarries);
        QCOMPARE(transport.learnedScheme(), learned);
    }

    // Nothing of the account goes to another origin, whatever Qt remembers of what the origin took: its
    // cache of credentials and its connections are keyed by scheme, host and port.
    void credentialsStayWithTheirOrigin_data() {
        QTest::addColumn<QByteArray>("scheme");
        QTest::addColumn<QString>("elsewhere");
        // The other server is either on the second loopback address or on the same address with
        // another port. Both ask for the same realm.
        for (const QByteArray scheme : {"Basic", "Digest"}) {
            QTest::newRow(scheme + ", another host") << scheme << "127.0.0.2";
            QTest::newRow(scheme + ", another port") << scheme << "127.0.0.1";
        }
    }
    void credentialsStayWithTheirOrigin() {
        QFETCH(QByteArray, scheme);
        QFETCH(QString, elsewhere);
        ScriptedHttpServer origin(askingFor(scheme));
        ScriptedHttpServer other(askingFor(scheme), {}, QHostAddress(elsewhere)); // the same realm
        QVERIFY(other.listening());
        NetworkDavTransport transport(account(origin.url("/")));
        // Two rounds, so whatever was cached from the first successful exchange is in place when
        // the second round goes elsewhere.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(exchange(transport, propfind(origin.url("/dav/"))).response->status, 207);
            const Sent refused = exchange(transport, propfind(other.url("/dav/")));
            QCOMPARE(refused.response->status, 401);
        }
        // At least one authorized request reached the origin in each round.
        QVERIFY(withAuthorization(origin) >= 2);
        // The other server got one request per round, answered 401, with no second try and no
        // credentials.
        QCOMPARE(other.requests.size(), 2);
        QCOMPARE(withAuthorization(other), 0);
    }

    // A redirect to another origin: plain http never, https only for a request that allows it, and
    // then never with the credentials.
    void aRedirectElsewhereTakesNothingOfTheAccount_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("challenged");
        // Rows cross each redirect status with plain http or https, with whether the request may
        // leave its origin, and with whether the other server challenges.
        for (int status : {301, 302, 303, 307, 308}) {
            const QByteArray code = QByteArray::number(status);
            QTest::newRow(code + ", http, allowed") << status << "http" << true << false;
            QTest::newRow(code + ", https") << status << "https" << false << false;
            QTest::newRow(code + ", https, challenged") << status << "https" << false << true;
            QTest::newRow(code + ", https, allowed") << status << "https" << true << false;
            QTest::newRow(code + ", https, allowed, challenged") << status << "https" << true << true;
        }
    }
    void aRedirectElsewhereTakesNothingOfTheAccount() {
        QFETCH(int, status);
        QFETCH(QString, scheme);
        QFETCH(bool, allowed);
        QFETCH(bool, challenged);
        const bool https = scheme == "https";
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        if (https)
            trust(otherHostServer);
        // The other server listens on the second loopback address, using its own trusted
        // certificate when the row is https.
        ScriptedHttpServer other(
            [&](const Answer&) {
                if (challenged)
                    return ScriptedHttpServer::answer(
                        401, "no", {{"WWW-Authenticate", "Basic realm=\"" + kRealm + "\""}});
                return ScriptedHttpServer::answer(207, kMultistatus);
            },
            https ? otherHostServer : QSslConfiguration(), kOtherHost);
        QVERIFY(other.listening());
        const QUrl target = other.url("/cal/", scheme);
        // The origin redirects only a request carrying the right Basic credentials. The known
        // scheme puts them on the very first request.
        ScriptedHttpServer origin([&](const Answer& request) {
            if (request.headers.value("authorization") != basicOf("marie", "secret"))
                return ScriptedHttpServer::answer(401, "no",
                                                  {{"WWW-Authenticate", "Basic realm=\"" + kRealm + "\""}});
            return ScriptedHttpServer::answer(status, {}, {{"Location", target.toEncoded()}});
        });
        NetworkDavTransport transport(account(origin.url("/"), "Basic"));
        DavRequest request = propfind(origin.url("/"));
        request.mayLeaveOrigin = allowed;
        const Sent sent = exchange(transport, request);
        QSslConfiguration::setDefaultConfiguration(before);
        QCOMPARE(sent.calls, 1);
        QCOMPARE(origin.requests.size(), 1); // the origin had the credentials at once
        // Only https with leaving allowed is followed. A challenge from the other server comes
        // back as a 401, unanswered.
        if (https && allowed) {
            QCOMPARE(sent.response->status, challenged ? 401 : 207);
            QCOMPARE(sent.response->url, target);
            QCOMPARE(other.requests.size(), 1); // a challenge there is not answered
            QCOMPARE(other.requests[0].method, QByteArray("PROPFIND"));
            QCOMPARE(withAuthorization(other), 0);
        } else {
            QCOMPARE(sent.response->failure, DavResponse::Failure::Refused);
            // Every refused row gives one fixed text naming both addresses.
            QCOMPARE(sent.response->failureText, QString("%1 renvoie vers %2 : refusé, rien n'y est envoyé")
                                                     .arg(origin.url("/").toString(), target.toString()));
            // The other server never even accepted a connection.
            QCOMPARE(other.connections, 0);
        }
    }

    // The search the user started may follow an https redirect elsewhere; if that server asks for the
    // password, the user is told to give its address, which the password will then go to.
    void aSearchLedElsewhereAsksForThatAddress_data() {
        QTest::addColumn<bool>("mayLeave");
        QTest::addColumn<QString>("told");
        QTest::newRow("started by the user") << true << "donnez vous-même son adresse complète : %1";
        QTest::newRow("any other") << false << "renvoie vers %1 : refusé, rien n'y est envoyé";
    }
    // A discovery started with MayLeaveOriginOverHttps follows the redirect and, at the other
    // server's challenge, refuses with a text asking for that full address. With StayOnOrigin the
    // redirect itself is refused, and the other server sees nothing.
    void aSearchLedElsewhereAsksForThatAddress() {
        QFETCH(bool, mayLeave);
        QFETCH(QString, told);
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        trust(otherHostServer);
        ScriptedHttpServer other(askingFor("Basic"), otherHostServer, kOtherHost);
        const QUrl target = other.url("/cal/", "https");
        ScriptedHttpServer origin([&](const Answer&) {
            return ScriptedHttpServer::answer(301, {}, {{"Location", target.toEncoded()}});
        });
        NetworkDavTransport transport(account(origin.url("/"), "Basic"));
        FakeClock clock;
        CalDavDiscovery discovery(transport, clock,
                                  mayLeave ? CalDavDiscovery::Redirects::MayLeaveOriginOverHttps
                                           : CalDavDiscovery::Redirects::StayOnOrigin);
        DavOutcome<QUrl> found;
        discovery.find(origin.url("/"), "Marie", found.callback());
        QVERIFY(found.arrived());
        QSslConfiguration::setDefaultConfiguration(before);
        QCOMPARE(found.error().kind, DavError::Kind::Refused);
        QVERIFY2(found.error().text.contains(told.arg(target.toString())), qPrintable(found.error().text));
        // In both rows no credentials reached the other server.
        QCOMPARE(withAuthorization(other), 0);
        QCOMPARE(other.requests.isEmpty(), !mayLeave);
    }

    void aServerThatNeverAnswersEnds_data() {
        QTest::addColumn<int>("silenceMs");
        QTest::addColumn<int>("wholeMs");
        // Each row makes one limit short and the other long, so each limit alone must end the
        // request.
        QTest::newRow("silence") << 300 << 60000;
        QTest::newRow("whole request") << 60000 << 300;
    }
    void aServerThatNeverAnswersEnds() {
        QFETCH(int, silenceMs);
        QFETCH(int, wholeMs);
        // The empty handler sends nothing back, so the connection stays silent.
        ScriptedHttpServer server([](const Answer&) { return QByteArray(); });
        NetworkDavTransport::Limits limits;
        limits.silenceMs = silenceMs;
        limits.wholeRequestMs = wholeMs;
        NetworkDavTransport transport({}, limits);
        const Sent sent = exchange(transport, propfind(local(server.port(), "/")));
        QCOMPARE(sent.calls, 1);
        QCOMPARE(sent.response->failure, DavResponse::Failure::Unreachable);
        QVERIFY2(sent.response->failureText.contains("répond"), qPrintable(sent.response->failureText));
    }

    void aClosedPortIsUnreachable() {
        int port = 0;
        {
            // The server is destroyed at the end of this scope. Its port was just listening and is
            // now closed.
            ScriptedHttpServer gone([](const Answer&) { return QByteArray(); });
            port = gone.port();
        }
        NetworkDavTransport transport({});
        const Sent sent = exchange(transport, propfind(local(port, "/")));
        QCOMPARE(sent.response->failure, DavResponse::Failure::Unreachable);
        QVERIFY(sent.response->failureText.contains("refuse la connexion"));
    }

    void aHugeAnswerIsRefusedUnread_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("with Content-Length") << true;
        QTest::newRow("without") << false;
    }
    void aHugeAnswerIsRefusedUnread() {
        QFETCH(bool, announced);
        // Three times the 1 MiB limit. One row declares it with Content-Length, and the other
        // frames it only by closing the connection.
        const QByteArray huge(3 * 1024 * 1024, 'x');
        ScriptedHttpServer server([&](const Answer&) {
            if (announced)
                return ScriptedHttpServer::answer(207, huge);
            // A raw answer with no Content-Length, whose body ends when the server closes.
            return QByteArray("HTTP/1.1 207 Multi-Status\r\nConnection: close\r\n\r\n") + huge;
        });
        NetworkDavTransport::Limits limits;
        limits.maxResponseBytes = 1024 * 1024;
        NetworkDavTransport transport({}, limits);
        const Sent sent = exchange(transport, propfind(local(server.port(), "/")));
        QCOMPARE(sent.response->failure, DavResponse::Failure::Refused);
        QVERIFY(sent.response->failureText.contains("dépasse 1 Mo"));
        // No part of the oversized body is handed back.
        QVERIFY(sent.response->body.isEmpty());
    }

    // However fast the answer comes, and however busy the program, the process holds little more than
    // the limit: the transport reads the answer as it arrives and stops at the limit, and Qt does not
    // read ahead of it.
    void anEndlessAnswerIsCutAsItArrives_data() {
        QTest::addColumn<int>("framing");
        QTest::addColumn<bool>("withBody"); // Qt starts a request with a body later than one without
        const int chunked = int(EndlessHttpServer::Framing::Chunked);
        const int untilClose = int(EndlessHttpServer::Framing::UntilClose);
        QTest::newRow("chunked, PROPFIND") << chunked << true;
        QTest::newRow("chunked, GET") << chunked << false;
        QTest::newRow("until the connection closes, PROPFIND") << untilClose << true;
    }
    void anEndlessAnswerIsCutAsItArrives() {
        QFETCH(int, framing);
        QFETCH(bool, withBody);
        // The limit is 4 MiB, so peak growth must stay below (4 + 64) × 1024 = 69632 KiB over the
        // resident size measured just before the request.
        constexpr qint64 kLimitMib = 4;
        constexpr qint64 kSlackMib = 64; // Qt's own buffers, the allocator, the sanitizer's shadow
        EndlessHttpServer server{EndlessHttpServer::Framing(framing)};
        NetworkDavTransport::Limits limits;
        limits.maxResponseBytes = kLimitMib * 1024 * 1024;
        NetworkDavTransport transport({}, limits);
        // The peak is reset after the server and transport exist, so their setup does not count in
        // the growth.
        if (!resetPeakMemory())
            QSKIP("this kernel does not let the process reset its peak memory");
        const qint64 before = statusKib("VmRSS");
        QObject context;
        std::optional<DavResponse> answer;
        const DavRequest request = withBody ? propfind(local(server.port(), "/"))
                                            : DavRequest{"GET", local(server.port(), "/"), {}, {}};
        transport.send(request, &context, [&answer](const DavResponse& response) { answer = response; });
        // Waits until data starts flowing, or an early answer arrives, before stalling the loop.
        QVERIFY(QTest::qWaitFor([&] { return server.bytesSent() > 0 || answer; }, 10000));
        QThread::msleep(500); // the event loop stalls, as a busy program's may, while the answer streams in
        QVERIFY(QTest::qWaitFor([&answer] { return answer.has_value(); }, 60000));
        // VmHWM is the highest resident size since the reset, so it catches a peak whose memory
        // was already freed.
        const qint64 peak = statusKib("VmHWM");
        QCOMPARE(answer->failure, DavResponse::Failure::Refused);
        QVERIFY2(answer->failureText.contains("dépasse 4 Mo"), qPrintable(answer->failureText));
        // Shows that the server really sent past the limit, so the answer was cut off rather than
        // cut short by the server.
        QVERIFY(server.bytesSent() > limits.maxResponseBytes);
        QVERIFY2(peak - before < (kLimitMib + kSlackMib) * 1024,
                 qPrintable(QString("grew by %1 MiB while %2 MiB were sent")
                                .arg((peak - before) / 1024)
                                .arg(server.bytesSent() >> 20)));
    }

    void aCertificateErrorIsReportedNeverIgnored_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("problem");
        // Self-signed: the certificate is not trusted at all. Another name: trusted, but made for
        // a name other than the address dialled.
        QTest::newRow("self-signed") << false << "est signé par lui-même";
        QTest::newRow("another name") << true << "est établi pour un autre nom de serveur";
    }
    void aCertificateErrorIsReportedNeverIgnored() {
        QFETCH(bool, trusted);
        QFETCH(QString, problem);
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        if (trusted)
            trust(otherNameServer);
        ScriptedHttpServer server(
            [](const Answer&) { return ScriptedHttpServer::answer(207, "<multistatus xmlns=\"DAV:\"/>"); },
            trusted ? otherNameServer : trustedServer);
        // The credentials have no account address, but the check is that nothing whatever was
        // sent.
        NetworkDavTransport transport({"marie", "secret"});
        const Sent sent = exchange(transport, propfind(local(server.port(), "/", "https")));
        QSslConfiguration::setDefaultConfiguration(before);
        QCOMPARE(sent.calls, 1);
        QCOMPARE(sent.response->failure, DavResponse::Failure::Refused);
        QVERIFY2(sent.response->failureText.contains(problem), qPrintable(sent.response->failureText));
        QVERIFY(sent.response->failureText.startsWith("le certificat de 127.0.0.1"));
        QVERIFY(server.requests.isEmpty()); // nothing was sent over it, credentials least of all
    }

    void httpsNeverFallsBackToHttp() {
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        trust(trustedServer);
        // The trusted https server answers /ok itself and sends everything else to the plain http
        // server with a 308.
        ScriptedHttpServer plain(
            [](const Answer&) { return ScriptedHttpServer::answer(207, "<multistatus xmlns=\"DAV:\"/>"); });
        const QByteArray target = local(plain.port(), "/dav/").toEncoded();
        ScriptedHttpServer secure(
            [&](const Answer& request) {
                if (request.target == "/ok")
                    return ScriptedHttpServer::answer(207, "<multistatus xmlns=\"DAV:\"/>");
                return ScriptedHttpServer::answer(308, {}, {{"Location", target}});
            },
            trustedServer);
        NetworkDavTransport transport({});
        const Sent fine = exchange(transport, propfind(local(secure.port(), "/ok", "https")));
        const Sent down = exchange(transport, propfind(local(secure.port(), "/dav/", "https")));
        QSslConfiguration::setDefaultConfiguration(before);
        QCOMPARE(fine.response->status, 207); // the trusted certificate itself is fine
        QCOMPARE(down.response->failure, DavResponse::Failure::Refused);
        QVERIFY(down.response->failureText.contains("non chiffrée"));
        // The downgrade was refused before any request reached the plain server.
        QVERIFY(plain.requests.isEmpty());
    }

    void noAnswerReachesAContextThatIsGone() {
        ScriptedHttpServer server(
            [](const Answer&) { return ScriptedHttpServer::answer(207, kMultistatus); });
        NetworkDavTransport transport({});
        int calls = 0;
        {
            // The context is destroyed right after send(), while the request is still on its way.
            QObject context;
            transport.send(propfind(local(server.port(), "/")), &context,
                           [&calls](const DavResponse&) { ++calls; });
        }
        // Waits until the server has really received the request, then 100 ms more for an answer.
        // The callback must still not have run.
        QTRY_COMPARE(server.requests.size(), 1);
        QTest::qWait(100);
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestNetworkDavTransport)
#include "tst_networkdavtransport.moc"
