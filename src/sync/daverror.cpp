/*
 * Turns a CalDAV answer that is not the caller's expected success into a DavError. A missing
 * answer maps by its failure kind. Known statuses get a fixed kind and a French text naming the
 * host, and other statuses fall into ranges. For 429 and 503 it also reads Retry-After through
 * retryAfterSeconds, which accepts a count of seconds or an IMF-fixdate and caps the wait at one
 * day from the given clock.
 */
#include "sync/daverror.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace DavErrors {

namespace {
// The ceiling on any Retry-After wait, in seconds: 86400.
constexpr int kOneDay = 24 * 60 * 60;
}

int retryAfterSeconds(const QByteArray& header, const QDateTime& nowUtc) {
    const QByteArray value = header.trimmed();
    if (value.isEmpty())
        return -1;
    bool ok = false;
    // toLongLong fails on anything but an optionally signed integer, so a date falls through to
    // the date parse below.
    const qlonglong seconds = value.toLongLong(&ok);
    // Delta-seconds: "120" gives 120, "100000" is capped at 86400, and "-5" gives -1 as
    // unreadable.
    if (ok)
        return seconds < 0 ? -1 : int(std::min<qlonglong>(seconds, kOneDay));
    // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT".
    QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(value),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!when.isValid())
        return -1;
    // The parse yields a local-time value, so it is rebuilt with the same date and clock time in
    // UTC, making "GMT" mean UTC before the difference is taken.
    when = QDateTime(when.date(), when.time(), QTimeZone::utc());
    const qint64 delay = nowUtc.secsTo(when);
    // A date already past gives a negative delay, clamped to 0; a date 90 s after nowUtc gives 90.
    return int(std::clamp<qint64>(delay, 0, kOneDay));
}

DavError fromResponse(const DavResponse& response, const QDateTime& nowUtc) {
    using Kind = DavError::Kind;
    // Without an answer, Unreachable may pass with time and becomes TryLater; the transport's own
    // refusals become Refused, keeping its text and status 0.
    if (!response.answered())
        return DavError::of(response.failure == DavResponse::Failure::Unreachable ? Kind::TryLater
                                                                                  : Kind::Refused,
                            response.failureText);
    const int status = response.status;
    const QString host = response.url.host();
    switch (status) {
    case 401:
        return DavError::of(Kind::Refused,
                            QStringLiteral("identifiant ou mot de passe refusé par %1").arg(host), status);
    case 403:
        return DavError::of(Kind::Refused, QStringLiteral("accès refusé par %1 (403)").arg(host), status);
    case 404:
    case 410:
        return DavError::of(
            Kind::Refused,
            QStringLiteral("l'adresse %1 n'existe pas sur le serveur (%2)")
                .arg(response.url.toDisplayString(QUrl::RemoveUserInfo), QString::number(status)),
            status);
    case 412:
        return DavError::of(Kind::Precondition,
                            QStringLiteral("l'entrée a changé sur le serveur entre-temps (412)"), status);
    case 429:
    case 503: {
        DavError error =
            DavError::of(Kind::TryLater,
                         status == 429 ? QStringLiteral("%1 demande d'espacer les échanges (429)").arg(host)
                                       : QStringLiteral("%1 est momentanément indisponible (503)").arg(host),
                         status);
        // Only 429 and 503 carry a retry delay; every other error keeps the -1 set by
        // DavError::of.
        error.retryAfterSeconds = retryAfterSeconds(response.headerValue("Retry-After"), nowUtc);
        return error;
    }
    default:
        break;
    }
    // Reached only by statuses the switch did not take: any other 5xx may pass with time.
    if (status >= 500)
        return DavError::of(Kind::TryLater,
                            QStringLiteral("erreur du serveur %1 (%2)").arg(host, QString::number(status)),
                            status);
    // The transport follows redirects, so a 3xx reaching this point is one it left to the caller,
    // refused with its status.
    if (status >= 300 && status < 400)
        return DavError::of(Kind::Refused,
                            QStringLiteral("%1 renvoie vers une autre adresse sans la donner (%2)")
                                .arg(host, QString::number(status)),
                            status);
    // Anything left, such as another 4xx or a status the caller did not expect, is refused with
    // its number.
    return DavError::of(Kind::Refused,
                        QStringLiteral("%1 a refusé la demande (%2)").arg(host, QString::number(status)),
                        status);
}

} // namespace DavErrors
