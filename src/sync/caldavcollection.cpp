/*
 * Speaks CalDAV to one calendar collection through a DavTransport: reads its sync state, its
 * changes since a token, its member listing and its members' bodies, and creates, updates and
 * removes members. Each operation builds a request with DavRequests and sends it through sendFor
 * or sendToMember. A read method then turns the status and the parsed multistatus into a DavResult
 * for the caller's callback. A response that came from another address than the one asked ends the
 * operation with movedError, and refusals found before sending are delivered through answerLater.
 */
#include "sync/caldavcollection.h"

#include "platform/clock.h"
#include "sync/davaddress.h"
#include "sync/davrequests.h"

#include <QSet>
#include <QTimer>

namespace {

using Kind = DavError::Kind;

// Only 2xx; the status 0 used for no answer is not a success.
bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

// A resource is a calendar object unless it is declared a collection; a missing or blank content
// type is accepted, and a type such as "text/calendar; charset=utf-8" matches by prefix, case
// aside.
bool isCalendarObject(const DavResource& resource) {
    if (resource.hasResourceType && resource.isCollection)
        return false;
    return !resource.contentType || resource.contentType->trimmed().isEmpty() ||
           resource.contentType->startsWith(QLatin1String("text/calendar"), Qt::CaseInsensitive);
}

// An ETag the client may send back in If-Match: a weak one ("W/…") says the server changed the body.
QString strongEtag(const QByteArray& header) {
    // For example "\"abc\"" is kept while "W/\"abc\"" gives an empty string, which writable later
    // refuses as an unknown version.
    const QString etag = QString::fromLatin1(header.trimmed());
    return etag.startsWith(QLatin1String("W/")) ? QString() : etag;
}

// Status 0 stands for a member the multistatus did not mention at all, as readBatch passes it for
// those.
QString unknownReason(int status) {
    if (status == 404 || status == 410)
        return QStringLiteral("le serveur ne la trouve plus (%1) : elle est peut-être en train de changer")
            .arg(status);
    if (status == 0)
        return QStringLiteral("absente de la réponse du serveur");
    return QStringLiteral("le serveur ne donne pas son contenu (%1)").arg(status);
}

} // namespace

// The collection is kept in canonical form, so every later comparison with
// canonicalCollection(href) or isDirectMember uses the same spelling.
CalDavCollection::CalDavCollection(DavTransport& transport, const Clock& clock, const QUrl& collection,
                                   QObject* parent)
    : QObject(parent), transport_(transport), clock_(clock),
      collection_(DavAddress::canonicalCollection(collection)) {}

// The asked URL is copied into the callback, since request is only borrowed for this call; read
// runs only when the answer did not come from another address.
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

// Both done and error are copied into the timer's lambda; since the timer has this as context, the
// callback is dropped if the collection is destroyed first.
template <class T> void CalDavCollection::answerLater(Done<T> done, const DavError& error) {
    // Answered from the event loop, like every other operation.
    QTimer::singleShot(0, this, [done, error] { done({error, {}}); });
}

DavError CalDavCollection::movedError(const DavResponse& response, const QUrl& asked) const {
    // The collection's address is learnt by discovery; here a redirect means that the calendar moved, and
    // its members' addresses with it. It is told, never followed: the calendar's address changes only when
    // the user gives it again.
    if (!response.answered() || DavAddress::canonical(response.url) == DavAddress::canonical(asked))
        return {};
    return DavError::of(Kind::Refused,
                        QStringLiteral("l'agenda %1 annonce une nouvelle adresse (%2) : si c'est bien le "
                                       "vôtre, donnez cette adresse dans la fenêtre « Synchronisation… » ou "
                                       "avec --calendrier-distant")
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

DavResult<MultistatusParse> CalDavCollection::multistatusOf(const DavResponse& response,
                                                            const QString& unexpected) const {
    // A 2xx other than 207 means no WebDAV answer at this address, described by unexpected; any
    // other status, or no answer, goes to errorOf. Only a 207 is parsed, against the final
    // response URL.
    if (!response.answered() || response.status != 207)
        return {response.answered() && isSuccess(response.status) ? unreadable(unexpected)
                                                                  : errorOf(response),
                {}};
    return {{}, MultistatusParser::parse(response.body, response.url)};
}

DavResult<CalDavCollection::AboutCollection>
CalDavCollection::readAboutCollection(const DavResponse& response, bool partialWillDo) const {
    DavResult<MultistatusParse> answer =
        multistatusOf(response, QStringLiteral("le serveur ne parle pas WebDAV à cette adresse"));
    if (!answer.ok())
        return {answer.error, {}};
    MultistatusParse& parsed = answer.value;
    // A state read needs the whole multistatus; a listing passes partialWillDo and may go on from
    // what a partial parse recovered.
    const bool whole = parsed.result.has_value();
    if (!whole && !(partialWillDo && parsed.partial))
        return {unreadable(parsed.error), {}};
    AboutCollection about;
    about.read = whole ? std::move(*parsed.result) : std::move(*parsed.partial);
    // The response describing the collection itself must be present; without it the error is
    // either that it is not described (whole parse) or the parser's own error (partial parse).
    const DavResource* self = responseAbout(about.read, collection_);
    if (!self)
        return {unreadable(whole ? QStringLiteral("la réponse ne décrit pas l'agenda") : parsed.error), {}};
    about.self = *self;
    return {{}, std::move(about)};
}

DavError CalDavCollection::notACalendar() const {
    return DavError::of(
        Kind::Refused,
        QStringLiteral("l'adresse %1 n'est pas un agenda CalDAV").arg(collection_.toDisplayString()));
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
    const DavResult<AboutCollection> about = readAboutCollection(response, false);
    if (!about.ok())
        return {about.error, {}};
    const DavResource& self = about.value.self;
    if (!self.isCalendar)
        return {notACalendar(), {}};
    // A token or ctag the server does not give becomes an empty string, so a server with only a
    // ctag yields an empty sync token and its ctag.
    return {{}, {self.syncToken.value_or(QString()), self.ctag.value_or(QString())}};
}

// --- changes ---

void CalDavCollection::fetchChanges(const QString& token, Done<DavChanges> done) {
    // An empty token asks for a first, full report; withToken decides below whether a refused
    // report is blamed on the token.
    const bool withToken = !token.isEmpty();
    sendFor<DavChanges>(
        DavRequests::syncCollection(collection_, token), std::move(done),
        [this, withToken](const DavResponse& response) { return readChanges(response, withToken); });
}

DavResult<DavChanges> CalDavCollection::readChanges(const DavResponse& response, bool withToken) const {
    const int status = response.answered() ? response.status : 0;
    // A 403 or 409 whose body names DAV:valid-sync-token blames the token whether or not one was
    // sent.
    const bool namesToken =
        (status == 403 || status == 409) &&
        davErrorNames(response.body, QStringLiteral("DAV:"), QStringLiteral("valid-sync-token"));
    // A server that refuses the report for another reason: with a token, most often the token (some
    // servers answer 400, 412 or even 500 to one they forgot); without one, the report itself.
    const bool refusedReport =
        (status >= 400 && status < 500 && status != 401 && status != 404 && status != 410 && status != 429) ||
        status == 500 || status == 501;
    // With a token, any refused report but 501 counts as a forgotten token: for example a 412 or a
    // 500 gives TokenInvalid. Statuses 401, 404, 410 and 429 are never taken as a refusal of the
    // report and reach errorOf through multistatusOf.
    if (namesToken || (withToken && refusedReport && status != 501))
        return {DavError::of(Kind::TokenInvalid,
                             QStringLiteral("le serveur ne reconnaît plus le jeton de "
                                            "synchronisation (%1)")
                                 .arg(status),
                             status),
                {}};
    // Reached only without a token, or with a 501: these statuses say the report itself is not
    // offered. A refusal outside this list, such as 409, 412 or 500 without a token, falls through
    // to errorOf.
    if (refusedReport &&
        (status == 501 || status == 400 || status == 403 || status == 405 || status == 415 || status == 422))
        return {DavError::of(
                    Kind::NotSupported,
                    QStringLiteral("le serveur n'offre pas la synchronisation par jeton (%1)").arg(status),
                    status),
                {}};
    const DavResult<MultistatusParse> answer = multistatusOf(
        response, QStringLiteral("réponse inattendue au rapport de synchronisation (%1)").arg(status));
    if (!answer.ok())
        return {answer.error, {}};
    // A report cut short, or one whose responses cannot all be named, says too little to go on: the caller
    // lists the collection instead.
    const MultistatusParse& parsed = answer.value;
    // A partial parse is still used when the answer was not cut short and every unreadable
    // response carries an address, so each one can be reported as unknown.
    const bool readOneByOne =
        !parsed.result && parsed.partial && !parsed.partial->cutShort &&
        std::all_of(parsed.partial->unreadable.cbegin(), parsed.partial->unreadable.cend(),
                    [](const UnreadableResponse& one) { return !one.href.isEmpty(); });
    if (!parsed.result && !readOneByOne)
        return {unreadable(parsed.error), {}};
    const Multistatus& read = parsed.result ? *parsed.result : *parsed.partial;
    // A report without a new token gives no point to continue from, so it counts as unreadable
    // even when its changes were read.
    if (!read.syncToken || read.syncToken->isEmpty())
        return {unreadable(QStringLiteral("le rapport de synchronisation ne donne pas de nouveau jeton")),
                {}};
    DavChanges changes;
    changes.syncToken = *read.syncToken;
    for (const DavResource& resource : read.responses) {
        // The collection's own response is no member; a 507 on it says the server sent only part
        // of the changes.
        if (DavAddress::canonicalCollection(resource.href) == collection_) {
            changes.truncated = changes.truncated || resource.status == 507;
            continue;
        }
        // Addresses outside the collection, or inside a nested collection, are ignored.
        if (!DavAddress::isDirectMember(collection_, resource.href))
            continue;
        if (resource.status == 404 || resource.status == 410)
            changes.removed.append(resource.href);
        else if (resource.status == 0 || isSuccess(resource.status)) {
            if (isCalendarObject(resource))
                changes.changed.append({resource.href, resource.etag.value_or(QString())});
        } else {
            // Any other status leaves the member's state uncertain, so it goes to unknown with the
            // reason for that status.
            changes.unknown.append({resource.href, unknownReason(resource.status), false, {}});
        }
    }
    // Unreadable responses are reported only for direct members of this collection.
    for (const UnreadableResponse& one : read.unreadable)
        if (DavAddress::isDirectMember(collection_, one.href))
            changes.unknown.append({one.href, one.reason, false, {}});
    return {{}, changes};
}

// --- listing ---

void CalDavCollection::listMembers(Done<DavListing> done) {
    sendFor<DavListing>(DavRequests::memberListing(collection_), std::move(done),
                        [this](const DavResponse& response) { return readListing(response); });
}

DavResult<DavListing> CalDavCollection::readListing(const DavResponse& response) const {
    // A listing must describe the collection itself: an answer that does not is no proof that the
    // calendar is empty.
    const DavResult<AboutCollection> about = readAboutCollection(response, true);
    if (!about.ok())
        return {about.error, {}};
    const Multistatus& read = about.value.read;
    const DavResource& self = about.value.self;
    // A collection that reports 404 or 410 about itself is gone, which must not read as an empty
    // calendar.
    if (self.status == 404 || self.status == 410)
        return {DavError::of(Kind::Refused,
                             QStringLiteral("l'agenda %1 n'existe pas sur le serveur (%2)")
                                 .arg(collection_.toDisplayString(), QString::number(self.status)),
                             self.status),
                {}};
    if (!self.isCalendar)
        return {notACalendar(), {}};
    DavListing listing;
    // Completeness starts from whether the answer was cut short, and is lowered by a 507 on the
    // collection or by an unreadable response with no sure address.
    listing.complete = !read.cutShort;
    QSet<QUrl> seen;
    for (const DavResource& resource : read.responses) {
        if (resource.status == 507 && DavAddress::canonicalCollection(resource.href) == collection_)
            listing.complete = false;
        if (!DavAddress::isDirectMember(collection_, resource.href) || !isCalendarObject(resource))
            continue;
        // Members with a failing status are not listed.
        if (resource.status != 0 && !isSuccess(resource.status))
            continue;
        // A server that repeats an address has it listed once; seen also keeps an unreadable
        // response from adding a member already listed.
        if (seen.contains(resource.href))
            continue;
        seen.insert(resource.href);
        listing.members.append({resource.href, resource.etag.value_or(QString())});
    }
    for (const UnreadableResponse& one : read.unreadable) {
        // The response the answer stops in names nothing for sure.
        if (one.href.isEmpty() || (read.cutShort && &one == &read.unreadable.last())) {
            listing.complete = false;
        } else if (DavAddress::isDirectMember(collection_, one.href) && !seen.contains(one.href)) {
            seen.insert(one.href);
            // A member whose response could not be read is still listed, with an empty etag since
            // none was read.
            listing.members.append({one.href, QString()});
        }
    }
    // Above kMostMembers members the whole listing is refused rather than cut to size.
    if (listing.members.size() > kMostMembers)
        return {
            DavError::of(Kind::BadAnswer,
                         QStringLiteral("l'agenda %1 compte plus de %2 entrées : il n'est pas synchronisé")
                             .arg(collection_.toDisplayString())
                             .arg(kMostMembers)),
            {}};
    return {{}, listing};
}

// --- bodies ---

void CalDavCollection::fetchBodies(const QList<QUrl>& members, Done<DavBodies> done) {
    // Canonical addresses are deduplicated in order, so [a, b, a] asks [a, b]. A single member
    // outside the collection refuses the whole call before anything is sent.
    QList<QUrl> wanted;
    QSet<QUrl> seen;
    for (const QUrl& member : members) {
        const QUrl href = DavAddress::canonical(member);
        if (!DavAddress::isDirectMember(collection_, href))
            return answerLater(done, outsideError(member));
        if (!seen.contains(href)) {
            seen.insert(href);
            wanted.append(href);
        }
    }
    fetchBatch(wanted, {}, std::move(done));
}

void CalDavCollection::fetchBatch(QList<QUrl> remaining, DavBodies soFar, Done<DavBodies> done) {
    // An empty list, or the end of the batches, still answers through a zero timer, so done is
    // never called from inside fetchBodies.
    if (remaining.isEmpty()) {
        QTimer::singleShot(0, this, [done, soFar] { done({{}, soFar}); });
        return;
    }
    // Up to kMultigetBatch members per request; remaining and soFar travel by value through each
    // callback until remaining is empty.
    const QList<QUrl> batch = remaining.mid(0, kMultigetBatch);
    remaining.remove(0, batch.size());
    transport_.send(DavRequests::calendarMultiget(collection_, batch), this,
                    [this, batch, remaining, soFar, done](const DavResponse& response) mutable {
                        // Multigets are sent to the collection, so its address is the one the
                        // response must come back from.
                        if (const DavError moved = movedError(response, collection_)) {
                            done({moved, {}});
                            return;
                        }
                        // SabreDAV 1.8 refuses a whole multiget (404) for one member it no longer has:
                        // the batch is asked again member by member.
                        if (response.answered() && response.status == 404 && batch.size() > 1) {
                            // The refused batch goes back in front, and fetchOneByOne asks its
                            // batch.size() members singly before batching resumes.
                            remaining = batch + remaining;
                            fetchOneByOne(remaining, batch.size(), soFar, done);
                            return;
                        }
                        // A one-member batch refused with 404 records that member as unknown, and
                        // the fetch goes on.
                        if (response.answered() && response.status == 404) {
                            readBatch(response, batch, soFar);
                            fetchBatch(remaining, soFar, done);
                            return;
                        }
                        const DavResult<MultistatusParse> answer = multistatusOf(
                            response, QStringLiteral("réponse inattendue à la lecture des entrées"));
                        if (!answer.ok()) {
                            done({answer.error, {}});
                            return;
                        }
                        // A 207 whose body cannot be parsed even in part ends the whole fetch.
                        if (!answer.value.result && !answer.value.partial) {
                            done({unreadable(answer.value.error), {}});
                            return;
                        }
                        readBatch(response, batch, soFar);
                        fetchBatch(remaining, soFar, done);
                    });
}

void CalDavCollection::fetchOneByOne(QList<QUrl> remaining, int count, DavBodies soFar,
                                     Done<DavBodies> done) {
    // After count single requests the rest goes back to batches.
    if (count == 0)
        return fetchBatch(remaining, soFar, done);
    const QList<QUrl> one = remaining.mid(0, 1);
    remaining.remove(0, 1);
    transport_.send(DavRequests::calendarMultiget(collection_, one), this,
                    [this, one, remaining, count, soFar, done](const DavResponse& response) mutable {
                        if (const DavError moved = movedError(response, collection_)) {
                            done({moved, {}});
                            return;
                        }
                        // Here a 404 is an answer about that one member; any other status but 207
                        // ends the fetch with the error multistatusOf derives.
                        if (!response.answered() || (response.status != 207 && response.status != 404)) {
                            done(
                                {multistatusOf(response, QStringLiteral("réponse inattendue à la lecture des "
                                                                        "entrées"))
                                     .error,
                                 {}});
                            return;
                        }
                        readBatch(response, one, soFar);
                        fetchOneByOne(remaining, count - 1, soFar, done);
                    });
}

void CalDavCollection::readBatch(const DavResponse& response, const QList<QUrl>& batch,
                                 DavBodies& soFar) const {
    // The whole batch is recorded as unknown with the 404 reason.
    if (response.status == 404) {
        for (const QUrl& href : batch)
            soFar.unknown.append({href, unknownReason(404), false, {}});
        return;
    }
    const MultistatusParse parsed = MultistatusParser::parse(response.body, response.url);
    if (!parsed.result && !parsed.partial) {
        for (const QUrl& href : batch)
            soFar.unknown.append({href, parsed.error, false, {}});
        return;
    }
    const Multistatus& read = parsed.result ? *parsed.result : *parsed.partial;
    // Only members that were asked count, each once; anything else the server sends is ignored.
    const QSet<QUrl> asked(batch.cbegin(), batch.cend());
    QSet<QUrl> answered;
    for (const DavResource& resource : read.responses) {
        if (!asked.contains(resource.href) || answered.contains(resource.href))
            continue;
        answered.insert(resource.href);
        // A member is found only with calendar data and a status of 0 or 2xx; otherwise its status
        // is reported, and a missing one as 200, meaning the content was not given.
        if (resource.calendarData && (resource.status == 0 || isSuccess(resource.status)))
            soFar.found.append({resource.href, resource.etag.value_or(QString()), *resource.calendarData});
        else
            soFar.unknown.append(
                {resource.href, unknownReason(resource.status ? resource.status : 200), false, {}});
    }
    for (const UnreadableResponse& one : read.unreadable) {
        if (asked.contains(one.href) && !answered.contains(one.href)) {
            answered.insert(one.href);
            // The flag is false only for the last unreadable response of a cut-short answer, the
            // one that may be incomplete.
            soFar.unknown.append(
                {one.href, one.reason, !read.cutShort || &one != &read.unreadable.last(), one.text});
        }
    }
    // Members the answer never mentions get the reason for status 0.
    for (const QUrl& href : batch)
        if (!answered.contains(href))
            soFar.unknown.append({href, unknownReason(0), false, {}});
}

// --- writing ---

DavResult<QUrl> CalDavCollection::writable(const QUrl& member, const QString* etag) const {
    // Creating passes no etag; updating and removing pass one, and an empty one, as a weak ETag
    // leaves, is refused before sending.
    const QUrl href = DavAddress::canonical(member);
    if (!DavAddress::isDirectMember(collection_, href))
        return {outsideError(member), {}};
    if (etag && etag->isEmpty())
        return {
            DavError::of(
                Kind::Precondition,
                QStringLiteral("la version de %1 sur le serveur est inconnue").arg(href.toDisplayString())),
            {}};
    return {{}, href};
}

template <class T>
void CalDavCollection::sendToMember(const QUrl& member, const QString* etag, Done<T> done,
                                    const std::function<DavRequest(const QUrl& href)>& request,
                                    std::function<DavResult<T>(const DavResponse&, const QUrl& href)> read) {
    const DavResult<QUrl> href = writable(member, etag);
    if (!href.ok())
        return answerLater(done, href.error);
    // The reader gets the canonical address that was actually written, copied into its callback.
    sendFor<T>(request(href.value), std::move(done),
               [read = std::move(read), href = href.value](const DavResponse& response) {
                   return read(response, href);
               });
}

void CalDavCollection::create(const QUrl& member, const QByteArray& calendar, Done<DavWritten> done) {
    // calendar is captured by reference because sendToMember builds the request before create
    // returns.
    sendToMember<DavWritten>(
        member, nullptr, std::move(done),
        [&calendar](const QUrl& href) { return DavRequests::put(href, calendar, {}); },
        [this](const DavResponse& response, const QUrl& href) { return readWrite(response, href, true); });
}

void CalDavCollection::update(const QUrl& member, const QString& etag, const QByteArray& calendar,
                              Done<DavWritten> done) {
    sendToMember<DavWritten>(
        member, &etag, std::move(done),
        [&calendar, &etag](const QUrl& href) { return DavRequests::put(href, calendar, etag); },
        [this](const DavResponse& response, const QUrl& href) { return readWrite(response, href, false); });
}

DavError CalDavCollection::changedMeanwhile(const QUrl& member) const {
    return DavError::of(
        Kind::Precondition,
        QStringLiteral("l'entrée %1 a changé sur le serveur entre-temps (412)").arg(member.toDisplayString()),
        412);
}

DavResult<DavWritten> CalDavCollection::readWrite(const DavResponse& response, const QUrl& member,
                                                  bool creating) const {
    // Success gives the member's address and its strong ETag, or an empty one when the server sent
    // none or a weak one.
    if (response.answered() && isSuccess(response.status))
        return {{}, {member, strongEtag(response.headerValue("ETag"))}};
    // On a create, 412 means another entry already holds the address.
    if (response.answered() && response.status == 412 && creating)
        return {
            DavError::of(
                Kind::Precondition,
                QStringLiteral("une entrée existe déjà à l'adresse %1 (412)").arg(member.toDisplayString()),
                412),
            {}};
    if (response.answered() && response.status == 412)
        return {changedMeanwhile(member), {}};
    // For an update, 404 or 410 means the member was removed meanwhile; for a create they go to
    // errorOf.
    if (response.answered() && !creating && (response.status == 404 || response.status == 410))
        return {DavError::of(Kind::Precondition,
                             QStringLiteral("l'entrée %1 n'est plus sur le serveur (%2)")
                                 .arg(member.toDisplayString(), QString::number(response.status)),
                             response.status),
                {}};
    return {errorOf(response), {}};
}

void CalDavCollection::remove(const QUrl& member, const QString& etag, Done<DavNothing> done) {
    sendToMember<DavNothing>(
        member, &etag, std::move(done), [&etag](const QUrl& href) { return DavRequests::remove(href, etag); },
        [this](const DavResponse& response, const QUrl& href) { return readRemoval(response, href); });
}

DavResult<DavNothing> CalDavCollection::readRemoval(const DavResponse& response, const QUrl& member) const {
    // A member already gone is removed too.
    if (response.answered() &&
        (isSuccess(response.status) || response.status == 404 || response.status == 410))
        return {};
    // A 412 on removal means the member changed since its etag was read.
    if (response.answered() && response.status == 412)
        return {changedMeanwhile(member), {}};
    return {errorOf(response), {}};
}
