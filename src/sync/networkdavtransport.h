#pragma once

#include "sync/davtransport.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <memory>

class QAuthenticator;
class QNetworkReply;

// DavTransport over Qt Network, on the thread that creates it; nothing in it blocks.
//
// - Addresses: https, or plain http to this computer only (DavAddress::refusalOf), refused before any
//   connection is made.
// - Certificates: the system's authorities, as Qt takes them. A certificate error ends the request with
//   its reason in French; it is never ignored.
// - Credentials go to the origin (scheme, host and port, default ports made explicit) of the account's
//   address and nowhere else: a challenge from any other origin is left unanswered, and the request ends
//   with that server's 401. Qt remembers answered credentials per scheme, host, port and realm, and its
//   connections per scheme, host and port, so what it reuses stays on the origin too. Basic or Digest,
//   whichever the origin asks (Digest when it offers both, as Qt prefers it); the transport sees the first
//   challenge itself to learn which (learnedScheme()), then asks again with the credentials. Once the
//   origin is known to take Basic, the transport sends them with the first request (https or this
//   computer only); never Digest, which needs the server's nonce. A second challenge of the same scheme
//   for the same request means they were refused, and the request ends with the server's 401.
// - Redirects (301, 302, 303, 307, 308) are followed here for every method, at most `maxRedirects` hops,
//   never from https to http nor to an address the first rule refuses. A redirect to another origin is
//   followed only to https and only for a request that allows it (DavRequest::mayLeaveOrigin), and the
//   credentials stay behind; any other is refused before anything is sent there. Qt would turn a
//   redirected PROPFIND or REPORT into a GET: the method and body are kept, except that 303 (and 301 or
//   302 after a POST) turns a POST, PUT or DELETE into a GET, as HTTP says.
// - Limits: a request that transfers nothing for `silenceMs`, or has not ended after `wholeRequestMs`,
//   ends as unreachable; an answer larger than `maxResponseBytes` is refused, counted as it arrives
//   through a small read buffer, so that the process never holds much more than the limit however fast
//   the server sends; answers are therefore asked for uncompressed and over HTTP/1.1, where Qt can be
//   held back.
class NetworkDavTransport final : public QObject, public DavTransport {
    Q_OBJECT
public:
    struct Credentials {
        QString user; // empty: the client has none to give
        QString password;
        // The account's address, as the user gave it: its origin alone gets the credentials; empty: none
        // does.
        QUrl address = {};
        // What learnedScheme() said for this origin in an earlier run: "Basic" sends the credentials with
        // the first request, "Digest" answers the first challenge at once; empty (or anything else): the
        // first challenge tells.
        QString knownScheme = {};
    };
    struct Limits {
        int silenceMs = 60 * 1000;
        int wholeRequestMs = 5 * 60 * 1000;
        qint64 maxResponseBytes = 32 * 1024 * 1024;
        int maxRedirects = 5;
    };

    explicit NetworkDavTransport(Credentials credentials, QObject* parent = nullptr);
    NetworkDavTransport(Credentials credentials, Limits limits, QObject* parent = nullptr);
    ~NetworkDavTransport() override;

    void send(const DavRequest& request, QObject* context, Callback done) override;

    // The scheme by which the origin accepted the credentials: "Basic" or "Digest", empty until an
    // answer that took them came back (not a 401). Worth keeping as the next transport's knownScheme.
    QString learnedScheme() const override { return learnedScheme_; }

private:
    struct Exchange;
    void start(const std::shared_ptr<Exchange>& exchange);
    void finish(QNetworkReply* reply, const std::shared_ptr<Exchange>& exchange);
    bool askAgainWithCredentials(const DavResponse& challenge, const std::shared_ptr<Exchange>& exchange);
    bool followRedirect(const DavResponse& answer, const std::shared_ptr<Exchange>& exchange);
    void deliver(const std::shared_ptr<Exchange>& exchange, const DavResponse& response);
    void deliverLater(const std::shared_ptr<Exchange>& exchange, const DavResponse& response);
    void answerChallenge(QNetworkReply* reply, QAuthenticator* authenticator);
    void take(QNetworkReply* reply, Exchange& exchange);
    bool credentialsGoTo(const QUrl& url) const;

    Credentials credentials_;
    Limits limits_;
    QString learnedScheme_;
    QNetworkAccessManager manager_;
};

// What went wrong with a certificate, in French, naming the host ("le certificat de example.org a expiré").
QString frenchCertificateProblem(const QString& host, const QList<QSslError>& errors);
