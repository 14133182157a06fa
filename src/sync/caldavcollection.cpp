#include "sync/caldavcollection.h"

#include "platform/clock.h"
#include "sync/davaddress.h"
#include "sync/davrequests.h"
#include "sync/multistatus.h"

#include <QSet>
#include <QTimer>

namespace {

using Kind = DavError::Kind;

bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

// The response that describes the collection itself: the one at its address, else the only one.
const DavResource* collectionIn(const Multistatus& answer, const QUrl& collection) {
    for (const DavResource& resource : answer.responses)
        if (DavAddress::canonical(DavAddress::asCollection(resource.href)) == collection)
            return &resource;
    return answer.responses.size() == 1 ? &answer.responses.first() : nullptr;
}

bool isCalendarObject(const DavResource& resource) {
    if (resource.hasResourceType && resource.isCollection)
        return false;
    return !resource.contentType || resource.contentType->trimmed().isEmpty() ||
           resource.contentType->startsWith(QLatin1String("text/calendar"), Qt::CaseInsensitive);
}

// An ETag the client may send back in If-Match: a weak one ("W/…") says the server changed the body.
QString strongEtag(const QByteArray& header) {
    const QString etag = QString::fromLatin1(header.trimmed());
    return etag.startsWith(QLatin1String("W/")) ? QString() : etag;
}

} // namespace

CalDavCollection::CalDavCollection(DavTransport& transport, const Clock& clock, const QUrl& collection,
                                   QObject* parent)
    : QObject(parent), transport_(transport), clock_(clock),
      collection_(DavAddress::canonical(DavAddress::asCollection(collection))) {}

template <class T>
void CalDavCollection::sendFor(const DavRequest& request, Done<T> done,
                               std::function<DavResult<T>(const DavResponse&)> read) {
    const QUrl asked = request.url;
    transport_.send(
        request, this,
        [this, asked, done = std::move(done), read = std::move(read)](const DavResponse& response) {
            const DavError moved = movedError(response, asked);
            done(moved ? DavResult<T>{moved, {}} : read(response));
        });
}

DavError CalDavCollection::movedError(const DavResponse& response, const QUrl& asked) const {
    // The collection's address is learnt by discovery, which follows redirects; here a redirect means
    // that the calendar moved, and its members' addresses with it.
    if (!response.answered() || DavAddress::canonical(response.url) == DavAddress::canonical(asked))
        return {};
    return DavError::of(Kind::Refused,
                        QStringLiteral("l'agenda %1 a changé d'adresse (%2) : il faut le rechercher "
                                       "de nouveau")
                            .arg(collection_.toDisplayString(), response.url.toDisplayString()));
}

DavError CalDavCollection::errorOf(const DavResponse& response) const {
    return DavErrors::fromResponse(response, clock_.now().toUTC());
}

DavError CalDavCollection::unreadable(const QString& why) const {
    return DavError::of(Kind::BadAnswer,
                        QStringLiteral("agenda %1 : %2").arg(collection_.toDisplayString(), why));
}

DavError CalDavCollection::outsideError(const QUrl& member) const {
    return DavError::of(Kind::Refused, QStringLiteral("l'adresse %1 n'est pas dans l'agenda %2")
                                           .arg(member.toDisplayString(), collection_.toDisplayString()));
}

QUrl CalDavCollection::memberFor(const QString& uid) const {
    return DavAddress::memberFor(collection_, uid);
}

// --- state ---

void CalDavCollection::fetchState(Done<DavCollectionState> done) {
    sendFor<DavCollectionState>(DavRequests::collectionState(collection_), std::move(done),
                                [this](const DavResponse& response) { return readState(response); });
}

DavResult<DavCollectionState> CalDavCollection::readState(const DavResponse& response) const {
    if (!response.answered() || response.status != 207) {
        if (response.answered() && isSuccess(response.status))
            return {unreadable(QStringLiteral("le serveur ne parle pas WebDAV à cette adresse")), {}};
        return {errorOf(response), {}};
    }
    const MultistatusParse parsed = MultistatusParser::parse(response.body, response.url);
    if (!parsed.result)
        return {unreadable(parsed.error), {}};
    const DavResource* self = collectionIn(*parsed.result, collection_);
    if (!self)
        return {unreadable(QStringLiteral("la réponse ne décrit pas l'agenda")), {}};
    if (!self->isCalendar)
        return {DavError::of(Kind::Refused, QStringLiteral("l'adresse %1 n'est pas un agenda CalDAV")
                                                .arg(collection_.toDisplayString())),
                {}};
    return {{}, {self->syncToken.value_or(QString()), self->ctag.value_or(QString())}};
}

// --- changes ---

void CalDavCollection::fetchChanges(const QString& token, Done<DavChanges> done) {
    const bool withToken = !token.isEmpty();
    sendFor<DavChanges>(
        DavRequests::syncCollection(collection_, token), std::move(done),
        [this, withToken](const DavResponse& response) { return readChanges(response, withToken); });
}

DavResult<DavChanges> CalDavCollection::readChanges(const DavResponse& response, bool withToken) const {
    const int status = response.answered() ? response.status : 0;
    const bool namesToken =
        (status == 403 || status == 409) &&
        davErrorNames(response.body, QStringLiteral("DAV:"), QStringLiteral("valid-sync-token"));
    // A server that refuses the report for another reason: with a token, most often the token (some
    // servers answer 400, 412 or even 500 to one they forgot); without one, the report itself.
    const bool refusedReport =
        (status >= 400 && status < 500 && status != 401 && status != 404 && status != 410 && status != 429) ||
        status == 500 || status == 501;
    if (namesToken || (withToken && refusedReport && status != 501))
        return {DavError::of(Kind::TokenInvalid,
                             QStringLiteral("le serveur ne reconnaît plus le jeton de "
                                            "synchronisation (%1)")
                                 .arg(status),
                             status),
                {}};
    if (refusedReport &&
        (status == 501 || status == 400 || status == 403 || status == 405 || status == 415 || status == 422))
        return {DavError::of(
                    Kind::NotSupported,
                    QStringLiteral("le serveur n'offre pas la synchronisation par jeton (%1)").arg(status),
                    status),
                {}};
    if (status != 207) {
        if (isSuccess(status))
            return {unreadable(
                        QStringLiteral("réponse inattendue au rapport de synchronisation (%1)").arg(status)),
                    {}};
        return {errorOf(response), {}};
    }
    const MultistatusParse parsed = MultistatusParser::parse(response.body, response.url);
    if (!parsed.result)
        return {unreadable(parsed.error), {}};
    if (!parsed.result->syncToken || parsed.result->syncToken->isEmpty())
        return {unreadable(QStringLiteral("le rapport de synchronisation ne donne pas de nouveau jeton")),
                {}};
    DavChanges changes;
    changes.syncToken = *parsed.result->syncToken;
    for (const DavResource& resource : parsed.result->responses) {
        if (DavAddress::canonical(DavAddress::asCollection(resource.href)) == collection_) {
            changes.truncated = changes.truncated || resource.status == 507;
            continue;
        }
        if (!DavAddress::isDirectMember(collection_, resource.href))
            continue;
        if (resource.status == 404 || resource.status == 410)
            changes.removed.append(resource.href);
        else if (resource.status == 0 || isSuccess(resource.status)) {
            if (isCalendarObject(resource))
                changes.changed.append({resource.href, resource.etag.value_or(QString())});
        }
    }
    return {{}, changes};
}

// --- listing ---

void CalDavCollection::listMembers(Done<QList<DavMember>> done) {
    sendFor<QList<DavMember>>(DavRequests::memberListing(collection_), std::move(done),
                              [this](const DavResponse& response) { return readListing(response); });
}

DavResult<QList<DavMember>> CalDavCollection::readListing(const DavResponse& response) const {
    if (!response.answered() || response.status != 207) {
        if (response.answered() && isSuccess(response.status))
            return {unreadable(QStringLiteral("le serveur ne parle pas WebDAV à cette adresse")), {}};
        return {errorOf(response), {}};
    }
    const MultistatusParse parsed = MultistatusParser::parse(response.body, response.url);
    if (!parsed.result)
        return {unreadable(parsed.error), {}};
    // A listing must describe the collection itself: an answer that does not is no proof that the
    // calendar is empty.
    const DavResource* self = collectionIn(*parsed.result, collection_);
    if (!self)
        return {unreadable(QStringLiteral("la réponse ne décrit pas l'agenda")), {}};
    if (self->status == 404 || self->status == 410)
        return {DavError::of(Kind::Refused,
                             QStringLiteral("l'agenda %1 n'existe pas sur le serveur (%2)")
                                 .arg(collection_.toDisplayString(), QString::number(self->status)),
                             self->status),
                {}};
    if (!self->isCalendar)
        return {DavError::of(Kind::Refused, QStringLiteral("l'adresse %1 n'est pas un agenda CalDAV")
                                                .arg(collection_.toDisplayString())),
                {}};
    QList<DavMember> members;
    QSet<QUrl> seen;
    for (const DavResource& resource : parsed.result->responses) {
        if (!DavAddress::isDirectMember(collection_, resource.href) || !isCalendarObject(resource))
            continue;
        if (resource.status != 0 && !isSuccess(resource.status))
            continue;
        if (seen.contains(resource.href))
            continue;
        seen.insert(resource.href);
        members.append({resource.href, resource.etag.value_or(QString())});
    }
    return {{}, members};
}

// --- bodies ---

void CalDavCollection::fetchBodies(const QList<QUrl>& members, Done<DavBodies> done) {
    QList<QUrl> wanted;
    for (const QUrl& member : members) {
        const QUrl href = DavAddress::canonical(member);
        if (!DavAddress::isDirectMember(collection_, href)) {
            const DavError error = outsideError(member);
            QTimer::singleShot(0, this, [done, error] { done({error, {}}); });
            return;
        }
        if (!wanted.contains(href))
            wanted.append(href);
    }
    fetchBatch(wanted, {}, std::move(done));
}

void CalDavCollection::fetchBatch(QList<QUrl> remaining, DavBodies soFar, Done<DavBodies> done) {
    if (remaining.isEmpty()) {
        // Answered from the event loop, like every other operation.
        QTimer::singleShot(0, this, [done, soFar] { done({{}, soFar}); });
        return;
    }
    const QList<QUrl> batch = remaining.mid(0, kMultigetBatch);
    remaining.remove(0, batch.size());
    transport_.send(
        DavRequests::calendarMultiget(collection_, batch), this,
        [this, batch, remaining, soFar, done](const DavResponse& response) mutable {
            if (const DavError moved = movedError(response, collection_)) {
                done({moved, {}});
                return;
            }
            if (!response.answered() || response.status != 207) {
                done({response.answered() && isSuccess(response.status)
                          ? unreadable(QStringLiteral("réponse inattendue à la lecture des entrées"))
                          : errorOf(response),
                      {}});
                return;
            }
            const MultistatusParse parsed = MultistatusParser::parse(response.body, response.url);
            if (!parsed.result) {
                done({unreadable(parsed.error), {}});
                return;
            }
            QSet<QUrl> answered;
            for (const DavResource& resource : parsed.result->responses) {
                if (!batch.contains(resource.href) || answered.contains(resource.href))
                    continue;
                answered.insert(resource.href);
                if (resource.status == 404 || resource.status == 410) {
                    soFar.gone.append(resource.href);
                } else if (resource.calendarData) {
                    soFar.found.append(
                        {resource.href, resource.etag.value_or(QString()), *resource.calendarData});
                } else {
                    done({unreadable(
                              QStringLiteral("le serveur ne donne pas le contenu de %1 (%2)")
                                  .arg(resource.href.toDisplayString(), QString::number(resource.status))),
                          {}});
                    return;
                }
            }
            for (const QUrl& href : batch)
                if (!answered.contains(href))
                    soFar.gone.append(href);
            fetchBatch(remaining, soFar, done);
        });
}

// --- writing ---

void CalDavCollection::create(const QUrl& member, const QByteArray& calendar, Done<DavWritten> done) {
    const QUrl href = DavAddress::canonical(member);
    if (!DavAddress::isDirectMember(collection_, href)) {
        const DavError error = outsideError(member);
        QTimer::singleShot(0, this, [done, error] { done({error, {}}); });
        return;
    }
    sendFor<DavWritten>(
        DavRequests::put(href, calendar, {}), std::move(done),
        [this, href](const DavResponse& response) { return readWrite(response, href, true); });
}

void CalDavCollection::update(const QUrl& member, const QString& etag, const QByteArray& calendar,
                              Done<DavWritten> done) {
    const QUrl href = DavAddress::canonical(member);
    DavError early;
    if (!DavAddress::isDirectMember(collection_, href))
        early = outsideError(member);
    else if (etag.isEmpty())
        early = DavError::of(
            Kind::Precondition,
            QStringLiteral("la version de %1 sur le serveur est inconnue").arg(href.toDisplayString()));
    if (early) {
        QTimer::singleShot(0, this, [done, early] { done({early, {}}); });
        return;
    }
    sendFor<DavWritten>(
        DavRequests::put(href, calendar, etag), std::move(done),
        [this, href](const DavResponse& response) { return readWrite(response, href, false); });
}

DavResult<DavWritten> CalDavCollection::readWrite(const DavResponse& response, const QUrl& member,
                                                  bool creating) const {
    if (response.answered() && isSuccess(response.status))
        return {{}, {member, strongEtag(response.headerValue("ETag"))}};
    if (response.answered() && response.status == 412)
        return {DavError::of(Kind::Precondition,
                             creating
                                 ? QStringLiteral("une entrée existe déjà à l'adresse %1 (412)")
                                       .arg(member.toDisplayString())
                                 : QStringLiteral("l'entrée %1 a changé sur le serveur entre-temps (412)")
                                       .arg(member.toDisplayString()),
                             412),
                {}};
    if (response.answered() && !creating && (response.status == 404 || response.status == 410))
        return {DavError::of(Kind::Precondition,
                             QStringLiteral("l'entrée %1 n'est plus sur le serveur (%2)")
                                 .arg(member.toDisplayString(), QString::number(response.status)),
                             response.status),
                {}};
    return {errorOf(response), {}};
}

void CalDavCollection::remove(const QUrl& member, const QString& etag, Done<bool> done) {
    const QUrl href = DavAddress::canonical(member);
    DavError early;
    if (!DavAddress::isDirectMember(collection_, href))
        early = outsideError(member);
    else if (etag.isEmpty())
        early = DavError::of(
            Kind::Precondition,
            QStringLiteral("la version de %1 sur le serveur est inconnue").arg(href.toDisplayString()));
    if (early) {
        QTimer::singleShot(0, this, [done, early] { done({early, {}}); });
        return;
    }
    sendFor<bool>(
        DavRequests::remove(href, etag), std::move(done), [this, href](const DavResponse& response) {
            if (response.answered() && isSuccess(response.status))
                return DavResult<bool>{{}, false};
            if (response.answered() && (response.status == 404 || response.status == 410))
                return DavResult<bool>{{}, true};
            if (response.answered() && response.status == 412)
                return DavResult<bool>{
                    DavError::of(Kind::Precondition,
                                 QStringLiteral("l'entrée %1 a changé sur le serveur entre-temps (412)")
                                     .arg(href.toDisplayString()),
                                 412),
                    false};
            return DavResult<bool>{errorOf(response), false};
        });
}
