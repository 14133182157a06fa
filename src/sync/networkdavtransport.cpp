#include "sync/networkdavtransport.h"

#include "sync/davaddress.h"

#include <QAuthenticator>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSslCertificate>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

const char* const kMayAnswer = "ilvaneMayAnswerChallenge";
const char* const kAnswered = "ilvaneCredentialsGiven";

// What Qt may hold of an answer before the transport has counted it: it stops reading the socket there.
constexpr qint64 kReadBufferBytes = 256 * 1024;

const QString kBasic = QStringLiteral("Basic");
const QString kDigest = QStringLiteral("Digest");

QString shown(const QUrl& url) {
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

// "Basic" or "Digest" as the caller wrote it, or empty.
QString schemeNamed(const QString& name) {
    if (name.compare(kBasic, Qt::CaseInsensitive) == 0)
        return kBasic;
    if (name.compare(kDigest, Qt::CaseInsensitive) == 0)
        return kDigest;
    return {};
}

// The scheme Qt answers among those a 401 offers (Digest before Basic, as Qt ranks them); empty when it
// offers neither. Several challenges may share one header, separated by commas.
QString offeredScheme(const QList<QPair<QByteArray, QByteArray>>& headers) {
    static const QRegularExpression challenge(QStringLiteral(R"((?:^|,)\s*(basic|digest)(?:\s|,|$))"),
                                              QRegularExpression::CaseInsensitiveOption);
    bool basic = false;
    for (const auto& [name, value] : headers) {
        if (name.compare("WWW-Authenticate", Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& match : challenge.globalMatch(QString::fromLatin1(value))) {
            if (match.captured(1).compare(kDigest, Qt::CaseInsensitive) == 0)
                return kDigest;
            basic = true;
        }
    }
    return basic ? kBasic : QString();
}

QString certificateProblem(const QSslError& error) {
    switch (error.error()) {
    case QSslError::CertificateExpired:
        return QStringLiteral("a expiré");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("n'est pas encore valable");
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QStringLiteral("est signé par lui-même, sans autorité reconnue");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return QStringLiteral("n'est pas garanti par une autorité reconnue");
    case QSslError::HostNameMismatch:
        return QStringLiteral("est établi pour un autre nom de serveur");
    case QSslError::CertificateRevoked:
        return QStringLiteral("a été révoqué");
    case QSslError::CertificateBlacklisted:
        return QStringLiteral("est sur une liste de certificats refusés");
    case QSslError::NoPeerCertificate:
        return QStringLiteral("est absent");
    default:
        return QStringLiteral("n'est pas valable (%1)").arg(error.errorString());
    }
}

QString unreachableText(QNetworkReply::NetworkError error, const QString& host) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("le serveur %1 refuse la connexion").arg(host);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("le serveur %1 est introuvable").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("le serveur %1 a fermé la connexion").arg(host);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("le serveur %1 ne répond pas").arg(host);
    default:
        return QStringLiteral("le serveur %1 est injoignable").arg(host);
    }
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

DavResponse refusal(const QString& text) {
    DavResponse response;
    response.failure = DavResponse::Failure::Refused;
    response.failureText = text;
    return response;
}

} // namespace

QString frenchCertificateProblem(const QString& host, const QList<QSslError>& errors) {
    QStringList problems;
    for (const QSslError& error : errors) {
        const QString problem = certificateProblem(error);
        if (!problems.contains(problem))
            problems.append(problem);
    }
    if (problems.isEmpty())
        return QStringLiteral("la connexion chiffrée avec %1 a échoué").arg(host);
    return QStringLiteral("le certificat de %1 %2 : connexion refusée")
        .arg(host, problems.join(QLatin1String(", ")));
}

struct NetworkDavTransport::Exchange {
    DavRequest request; // as it goes to the current hop
    QPointer<QObject> context;
    bool hasContext = false;
    Callback done;
    int hops = 0;
    QString scheme;             // how the credentials go to the origin; empty until a challenge says
    QSet<QString> schemesTried; // on this hop: a new challenge by one of them means a refusal
    bool sentBasic = false;     // the current attempt carries the credentials as Basic
    QByteArray body;
    QList<QSslError> sslErrors;
    bool tooLarge = false;
    bool timedOut = false;
};

NetworkDavTransport::NetworkDavTransport(Credentials credentials, QObject* parent)
    : NetworkDavTransport(std::move(credentials), Limits{}, parent) {}

NetworkDavTransport::NetworkDavTransport(Credentials credentials, Limits limits, QObject* parent)
    : QObject(parent), credentials_(std::move(credentials)), limits_(limits) {
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    connect(&manager_, &QNetworkAccessManager::authenticationRequired, this,
            &NetworkDavTransport::answerChallenge);
}

NetworkDavTransport::~NetworkDavTransport() {
    // Replies still running end without calling back: their callers go with this transport.
    const auto replies = manager_.findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
    }
}

void NetworkDavTransport::send(const DavRequest& request, QObject* context, Callback done) {
    auto exchange = std::make_shared<Exchange>();
    exchange->request = request;
    exchange->context = context;
    exchange->hasContext = context != nullptr;
    exchange->done = std::move(done);
    exchange->scheme = learnedScheme_.isEmpty() ? schemeNamed(credentials_.knownScheme) : learnedScheme_;
    const QString refused = DavAddress::refusalOf(request.url);
    if (!refused.isEmpty()) {
        deliverLater(exchange, refusal(refused));
        return;
    }
    start(exchange);
}

void NetworkDavTransport::start(const std::shared_ptr<Exchange>& exchange) {
    const DavRequest& request = exchange->request;
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Qt's HTTP/2 widens the server's window as data comes in, not as it is read: the answer would pile
    // up inside Qt whatever the read buffer. Over HTTP/1.1, Qt stops reading the socket when it is full.
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    networkRequest.setTransferTimeout(limits_.silenceMs);
    networkRequest.setHeader(QNetworkRequest::UserAgentHeader,
                             QByteArrayLiteral("Ilvane/" ILVANE_VERSION_TEXT));
    for (const auto& [name, value] : request.headers)
        if (name.compare("Authorization", Qt::CaseInsensitive) != 0) // the transport's alone, by origin
            networkRequest.setRawHeader(name, value);
    // Asked for gzip, deflate, brotli or zstd, Qt would inflate the answer in its own thread, where nothing
    // counts it: a small answer could grow a thousandfold before the limit sees a byte. Uncompressed,
    // the count is of the bytes as they arrive, and a server that compresses anyway gives an answer the
    // caller cannot read, never a larger one. CalDAV answers are small enough to travel as they are.
    networkRequest.setRawHeader("Accept-Encoding", "identity");

    exchange->sentBasic = false;
    bool mayAnswer = false;
    if (credentialsGoTo(request.url) && !exchange->scheme.isEmpty()) {
        exchange->schemesTried.insert(exchange->scheme);
        // Basic before any challenge only where nothing on the way can read it; Digest needs the
        // server's nonce, so it always waits for the challenge.
        const bool preemptive =
            exchange->scheme == kBasic && (request.url.scheme().toLower() == QLatin1String("https") ||
                                           DavAddress::isLoopbackHost(request.url.host()));
        if (preemptive) {
            // As UTF-8, as servers read them (RFC 7617).
            const QByteArray pair = credentials_.user.toUtf8() + ':' + credentials_.password.toUtf8();
            networkRequest.setRawHeader("Authorization", "Basic " + pair.toBase64());
            exchange->sentBasic = true;
        } else {
            mayAnswer = true;
        }
    }
    exchange->body.clear();
    exchange->sslErrors.clear();

    QNetworkReply* reply = manager_.sendCustomRequest(networkRequest, request.method, request.body);
    reply->setProperty(kMayAnswer, mayAnswer);
    // Qt hands the size to the thread that reads the socket only once the request has started, which is
    // from the event loop, just after this: set now, it would be lost, and Qt would read as fast as the
    // server sends.
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(kReadBufferBytes); }, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::sslErrors, this,
            [exchange](const QList<QSslError>& errors) { exchange->sslErrors += errors; });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, exchange] { take(reply, *exchange); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, exchange] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits_.maxResponseBytes && !exchange->tooLarge) {
            exchange->tooLarge = true;
            reply->abort();
        }
    });
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, exchange] {
        exchange->timedOut = true;
        reply->abort();
    });
    deadline->start(limits_.wholeRequestMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, exchange] { finish(reply, exchange); });
}

void NetworkDavTransport::take(QNetworkReply* reply, Exchange& exchange) {
    if (exchange.tooLarge || !reply->isOpen()) // closed: aborted
        return;
    const qint64 room = limits_.maxResponseBytes + 1 - exchange.body.size();
    const qint64 arrived = std::min(room, reply->bytesAvailable());
    if (arrived <= 0)
        return;
    // Room for the whole answer once, at its first bytes: the size the server announced, else the limit
    // (pages never written cost no memory). Grown as it comes, a large answer would be copied at each
    // growth, and held twice meanwhile.
    if (exchange.body.isEmpty()) {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        exchange.body.reserve(announced.isValid() ? std::clamp(announced.toLongLong(), arrived, room) : room);
    }
    const qsizetype before = exchange.body.size();
    exchange.body.resize(before + arrived);
    const qint64 read = reply->read(exchange.body.data() + before, arrived);
    exchange.body.resize(before + std::max<qint64>(read, 0));
    if (exchange.body.size() > limits_.maxResponseBytes) {
        exchange.tooLarge = true;
        exchange.body.clear();
        exchange.body.squeeze();
        reply->abort();
    }
}

void NetworkDavTransport::finish(QNetworkReply* reply, const std::shared_ptr<Exchange>& exchange) {
    reply->deleteLater();
    take(reply, *exchange);
    const QString host = exchange->request.url.host();
    if (exchange->tooLarge) {
        deliver(exchange, refusal(QStringLiteral("la réponse de %1 dépasse %2 Mo : elle n'est pas lue")
                                      .arg(host, QString::number(limits_.maxResponseBytes / (1024 * 1024)))));
        return;
    }
    if (exchange->timedOut) {
        DavResponse response;
        response.failure = DavResponse::Failure::Unreachable;
        response.failureText = QStringLiteral("le serveur %1 n'a pas répondu à temps").arg(host);
        deliver(exchange, response);
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() <= 0) {
        if (!exchange->sslErrors.isEmpty() || reply->error() == QNetworkReply::SslHandshakeFailedError) {
            deliver(exchange, refusal(frenchCertificateProblem(host, exchange->sslErrors)));
            return;
        }
        DavResponse response;
        response.failure = DavResponse::Failure::Unreachable;
        response.failureText = unreachableText(reply->error(), host);
        deliver(exchange, response);
        return;
    }
    DavResponse response;
    response.status = status.toInt();
    response.url = exchange->request.url;
    response.headers = reply->rawHeaderPairs();
    // The response alone holds the body from here: an exchange may live on in the connections to its reply.
    response.body = std::exchange(exchange->body, QByteArray());
    if (response.status == 401 && askAgainWithCredentials(response, exchange))
        return;
    if (response.status != 401 && (exchange->sentBasic || reply->property(kAnswered).toBool()))
        learnedScheme_ = exchange->scheme;
    if (isRedirect(response.status) && followRedirect(response, exchange))
        return;
    deliver(exchange, response);
}

bool NetworkDavTransport::askAgainWithCredentials(const DavResponse& challenge,
                                                  const std::shared_ptr<Exchange>& exchange) {
    if (!credentialsGoTo(challenge.url))
        return false;
    const QString offered = offeredScheme(challenge.headers);
    if (offered.isEmpty() || exchange->schemesTried.contains(offered))
        return false;
    exchange->scheme = offered;
    start(exchange);
    return true;
}

bool NetworkDavTransport::followRedirect(const DavResponse& answer,
                                         const std::shared_ptr<Exchange>& exchange) {
    const QByteArray location = answer.headerValue("Location");
    if (location.isEmpty())
        return false;
    const QUrl from = exchange->request.url;
    const QUrl to = from.resolved(QUrl::fromEncoded(location.trimmed()));
    if (++exchange->hops > limits_.maxRedirects) {
        deliver(exchange,
                refusal(QStringLiteral("%1 renvoie d'adresse en adresse sans fin").arg(from.host())));
        return true;
    }
    if (from.scheme().toLower() == QLatin1String("https") &&
        to.scheme().toLower() != QLatin1String("https")) {
        deliver(exchange, refusal(QStringLiteral("%1 renvoie vers une adresse non chiffrée (%2) : refusé")
                                      .arg(from.host(), to.toDisplayString(QUrl::RemoveUserInfo))));
        return true;
    }
    if (DavAddress::originOf(to) != DavAddress::originOf(from) &&
        !(exchange->request.mayLeaveOrigin && to.scheme().toLower() == QLatin1String("https"))) {
        deliver(exchange, refusal(QStringLiteral("%1 renvoie vers %2 : refusé, rien n'y est envoyé")
                                      .arg(shown(from), shown(to))));
        return true;
    }
    const QString refused = DavAddress::refusalOf(to);
    if (!refused.isEmpty()) {
        deliver(exchange, refusal(refused));
        return true;
    }
    DavRequest& request = exchange->request;
    static const QSet<QByteArray> kFormMethods = {"POST", "PUT", "DELETE"};
    const bool toGet = kFormMethods.contains(request.method.toUpper()) &&
                       (answer.status == 303 || (request.method.toUpper() == "POST" && answer.status <= 302));
    if (toGet) {
        request.method = "GET";
        request.body.clear();
    }
    request.url = to;
    exchange->schemesTried.clear();
    start(exchange);
    return true;
}

void NetworkDavTransport::deliver(const std::shared_ptr<Exchange>& exchange, const DavResponse& response) {
    if (exchange->hasContext && !exchange->context)
        return;
    if (!exchange->done)
        return;
    const Callback done = std::move(exchange->done);
    exchange->done = nullptr;
    DavResponse complete = response;
    if (complete.url.isEmpty())
        complete.url = exchange->request.url;
    done(complete);
}

void NetworkDavTransport::deliverLater(const std::shared_ptr<Exchange>& exchange,
                                       const DavResponse& response) {
    QTimer::singleShot(0, this, [this, exchange, response] { deliver(exchange, response); });
}

void NetworkDavTransport::answerChallenge(QNetworkReply* reply, QAuthenticator* authenticator) {
    // Leaving the authenticator empty makes Qt end the request with the server's 401: so it goes for
    // another origin, for a first challenge whose scheme the transport has yet to read, and for a second
    // challenge (a refusal).
    if (!reply->property(kMayAnswer).toBool() || reply->property(kAnswered).toBool() ||
        !credentialsGoTo(reply->url()))
        return;
    reply->setProperty(kAnswered, true);
    // Qt (6.4) writes the user name and password in Latin-1, whatever the challenge says; servers read
    // them as UTF-8 (RFC 7617 and 7616 ask for it, and Radicale, Nextcloud and the others do), so
    // accents must go as UTF-8 bytes.
    authenticator->setUser(QString::fromLatin1(credentials_.user.toUtf8()));
    authenticator->setPassword(QString::fromLatin1(credentials_.password.toUtf8()));
}

bool NetworkDavTransport::credentialsGoTo(const QUrl& url) const {
    const QString origin = DavAddress::originOf(credentials_.address);
    return !credentials_.user.isEmpty() && !origin.isEmpty() && DavAddress::originOf(url) == origin;
}
