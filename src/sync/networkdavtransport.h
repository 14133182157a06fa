#pragma once

#include "sync/davtransport.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QSslError>
#include <QString>

#include <memory>

class QAuthenticator;
class QNetworkReply;

// DavTransport over Qt Network, on the thread that creates it; nothing in it blocks.
//
// - Addresses: https, or plain http to this computer only (DavAddress::refusalOf), refused before any
//   connection is made.
// - Certificates: the system's authorities, as Qt takes them. A certificate error ends the request with
//   its reason in French; it is never ignored.
// - Credentials: answered once to each request the server challenges (Basic or Digest, whichever it
//   asks); a second challenge of the same request means they were refused, and the request ends with
//   the server's 401.
// - Redirects (301, 302, 303, 307, 308) are followed here for every method, at most `maxRedirects` hops,
//   never from https to http nor to an address the first rule refuses. Qt would turn a redirected
//   PROPFIND or REPORT into a GET: the method and body are kept, except that 303 (and 301 or 302 after a
//   POST) turns a POST, PUT or DELETE into a GET, as HTTP says.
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

private:
    struct Exchange;
    void start(const std::shared_ptr<Exchange>& exchange);
    void finish(QNetworkReply* reply, const std::shared_ptr<Exchange>& exchange);
    bool followRedirect(const DavResponse& answer, const std::shared_ptr<Exchange>& exchange);
    void deliver(const std::shared_ptr<Exchange>& exchange, const DavResponse& response);
    void deliverLater(const std::shared_ptr<Exchange>& exchange, const DavResponse& response);
    void answerChallenge(QNetworkReply* reply, QAuthenticator* authenticator);
    void take(QNetworkReply* reply, Exchange& exchange);

    Credentials credentials_;
    Limits limits_;
    QNetworkAccessManager manager_;
};

// What went wrong with a certificate, in French, naming the host ("le certificat de example.org a expiré").
QString frenchCertificateProblem(const QString& host, const QList<QSslError>& errors);
