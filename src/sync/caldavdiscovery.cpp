/*
 * Walks from a typed address to one calendar collection through a chain of asynchronous requests:
 * askAddress, then askWellKnown, askPrincipal and askHome as the answers allow, and last
 * makeCalendar. One Search, held by a shared_ptr that every callback captures, carries the
 * address, the wanted name and the done callback, and keeps what earlier steps learned (missing,
 * noDav) so that a later failure can explain it. Each step either hands the search on or ends it
 * through done, directly or through fail. All requests go through send, which applies the redirect
 * policy chosen at construction.
 */
#include "sync/caldavdiscovery.h"

#include "platform/clock.h"
#include "platform/terminaltext.h"
#include "sync/davaddress.h"
#include "sync/davrequests.h"

namespace {

using Kind = DavError::Kind;
// How many path segments makeCalendar tries: the name's own segment, then "-2" up to "-5".
constexpr int kMaxNameAttempts = 5;

// An absent supported-components property counts as accepting every component, so only a calendar
// that lists components without VEVENT is left out.
bool holdsEvents(const DavResource& resource) {
    return resource.isCalendar &&
           (!resource.supportedComponents || resource.supportedComponents->contains(QLatin1String("VEVENT")));
}

} // namespace

// State of one search, kept alive by the callbacks of whatever request is pending.
struct CalDavDiscovery::Search {
    QUrl address;
    QString name;
    Done done;
    // The address names a collection that is not there (a typo in a calendar's name, say): the account's
    // calendars are listed for the user to choose, none is made.
    bool missing = false;
    // No WebDAV at the address (405, 501): a web server without a calendar service, or a wrong path.
    int noDav = 0;
};

// The default policy keeps every redirect on the typed origin.
CalDavDiscovery::CalDavDiscovery(DavTransport& transport, const Clock& clock, QObject* parent)
    : CalDavDiscovery(transport, clock, Redirects::StayOnOrigin, parent) {}

CalDavDiscovery::CalDavDiscovery(DavTransport& transport, const Clock& clock, Redirects redirects,
                                 QObject* parent)
    : QObject(parent), transport_(transport), clock_(clock), redirects_(redirects) {}

void CalDavDiscovery::find(const QUrl& address, const QString& calendarName, Done done) {
    // Shared so that each callback captures the same Search by value.
    auto search = std::make_shared<Search>(Search{address, calendarName, std::move(done)});
    askAddress(search);
}

void CalDavDiscovery::send(DavRequest request, std::function<void(const DavResponse&)> done) {
    // Set on every request, so no step can forget the policy.
    request.mayLeaveOrigin = redirects_ == Redirects::MayLeaveOriginOverHttps;
    transport_.send(request, this, std::move(done));
}

DavError CalDavDiscovery::errorOf(const Search& search, const DavResponse& response) const {
    DavError error = DavErrors::fromResponse(response, clock_.now().toUTC());
    // A 401 from another origin than the one typed means a redirect led elsewhere, where no
    // password is sent; the text then names both addresses so the user can give the other one
    // directly.
    if (response.answered() && response.status == 401 &&
        DavAddress::originOf(response.url) != DavAddress::originOf(search.address))
        error.text =
            QStringLiteral("%1 demande le mot de passe, qui n'est envoyé qu'à l'adresse donnée (%2) ; "
                           "si c'est bien votre serveur d'agenda, donnez vous-même son adresse "
                           "complète : %3")
                .arg(response.url.host(), search.address.toDisplayString(QUrl::RemoveUserInfo),
                     response.url.toDisplayString(QUrl::RemoveUserInfo));
    return error;
}

DavResult<Multistatus> CalDavDiscovery::multistatusOf(const Search& search,
                                                      const DavResponse& response) const {
    // A transport failure or any status other than 207 becomes the response's own error, without
    // parsing the body.
    if (!response.answered() || response.status != 207)
        return {errorOf(search, response), {}};
    // Parsed against response.url, the address that finally answered, not the one asked.
    MultistatusParse parsed = MultistatusParser::parse(response.body, response.url);
    if (!parsed.result)
        return {DavError::of(Kind::BadAnswer, parsed.error), {}};
    return {{}, std::move(*parsed.result)};
}

void CalDavDiscovery::fail(const std::shared_ptr<Search>& search, const DavError& error) {
    DavError told = error;
    // Every failure names the host of the typed address, whatever step failed.
    told.text = QStringLiteral("recherche de l'agenda sur %1 : %2").arg(search->address.host(), error.text);
    search->done({told, {}});
}

void CalDavDiscovery::fail(const std::shared_ptr<Search>& search, const QString& text) {
    // A failure given only as text is of kind Refused.
    fail(search, DavError::of(Kind::Refused, text));
}

void CalDavDiscovery::askAddress(const std::shared_ptr<Search>& search) {
    send(DavRequests::discoveryProperties(search->address, 0), [this, search](const DavResponse& response) {
        const DavResult<Multistatus> answer = multistatusOf(*search, response);
        // Network errors, 401 and other kinds end the search; an unreadable body or a refusal
        // other than 401 may mean the typed path is simply not a DAV endpoint, so the well-known
        // address is tried.
        if (!answer.ok()) {
            // Only a refusal of this one address leaves the well-known way open.
            const bool otherWay =
                answer.error.kind == Kind::BadAnswer ||
                (answer.error.kind == Kind::Refused && response.answered() && response.status != 401);
            if (!otherWay)
                return fail(search, answer.error);
            const bool namesSomething =
                !search->address.path().isEmpty() && search->address.path() != QLatin1String("/");
            search->missing = namesSomething && (response.status == 404 || response.status == 410);
            if (response.status == 405 || response.status == 501)
                search->noDav = response.status;
            askWellKnown(search);
            return;
        }
        // Some servers say "not found" inside a 207 rather than as the HTTP status; that is
        // treated like the 404 above.
        const DavResource* self = responseAbout(answer.value, response.url);
        // Xandikos says that nothing is there inside a multistatus.
        if (self && (self->status == 404 || self->status == 410)) {
            search->missing =
                !search->address.path().isEmpty() && search->address.path() != QLatin1String("/");
            askWellKnown(search);
            return;
        }
        // The canonical form of the address that answered, so a redirect within the origin is
        // followed into the result.
        if (self && self->isCalendar) {
            search->done({{}, DavAddress::canonicalCollection(response.url)});
            return;
        }
        // A home-set on the address itself skips the principal; only its first entry is used.
        if (self && !self->calendarHomeSet.isEmpty())
            askHome(search, self->calendarHomeSet.first());
        else if (self && self->currentUserPrincipal)
            askPrincipal(search, *self->currentUserPrincipal);
        else
            askWellKnown(search);
    });
}

void CalDavDiscovery::askWellKnown(const std::shared_ptr<Search>& search) {
    // Same scheme, host and port as the typed address, with the path replaced and query and
    // fragment dropped.
    QUrl wellKnown = search->address;
    wellKnown.setPath(QStringLiteral("/.well-known/caldav"));
    wellKnown.setQuery(QString());
    wellKnown.setFragment(QString());
    send(DavRequests::discoveryProperties(wellKnown, 0), [this, search](const DavResponse& response) {
        const DavResult<Multistatus> answer = multistatusOf(*search, response);
        if (!answer.ok()) {
            // With no home known, calendarsToChooseFrom can list no calendars, only the advice.
            if (search->missing)
                fail(search, calendarsToChooseFrom(*search, {}, {}));
            else if (answer.error.kind == Kind::Refused && response.answered() && response.status != 401)
                fail(search, notACalendarServer(*search));
            else
                fail(search, answer.error);
            return;
        }
        const DavResource* self = responseAbout(answer.value, response.url);
        // The principal must be named in the response about the URL that answered.
        if (self && self->currentUserPrincipal)
            askPrincipal(search, *self->currentUserPrincipal);
        else
            fail(search, QStringLiteral("le serveur ne dit pas quel est le compte de l'utilisateur"));
    });
}

void CalDavDiscovery::askPrincipal(const std::shared_ptr<Search>& search, const QUrl& principal) {
    send(DavRequests::discoveryProperties(principal, 0),
         [this, search, principal](const DavResponse& response) {
             const DavResult<Multistatus> answer = multistatusOf(*search, response);
             if (!answer.ok()) {
                 fail(search, answer.error);
                 return;
             }
             // Looked up by the principal asked for, not by response.url as the earlier steps do.
             const DavResource* self = responseAbout(answer.value, principal);
             if (self && !self->calendarHomeSet.isEmpty())
                 askHome(search, self->calendarHomeSet.first());
             else
                 fail(search, QStringLiteral("le compte n'a pas de dossier d'agendas"));
         });
}

void CalDavDiscovery::askHome(const std::shared_ptr<Search>& search, const QUrl& home) {
    const QUrl homeUrl = DavAddress::asCollection(home);
    // A home address that refusalOf rejects ends the search before any request goes to it.
    const QString refused = DavAddress::refusalOf(homeUrl);
    if (!refused.isEmpty()) {
        fail(search, refused);
        return;
    }
    send(DavRequests::discoveryProperties(homeUrl, 1), [this, search, homeUrl](const DavResponse& response) {
        const DavResult<Multistatus> answer = multistatusOf(*search, response);
        if (!answer.ok()) {
            fail(search, answer.error);
            return;
        }
        // For a missing calendar the home's listing only feeds the choices; nothing is matched or
        // made.
        if (search->missing)
            return fail(search,
                        DavError::of(Kind::Refused, calendarsToChooseFrom(*search, homeUrl, answer.value)));
        // The first direct member of the home that holds events and whose display name equals the
        // wanted name exactly wins; a resource without a display name never matches.
        for (const DavResource& resource : answer.value.responses) {
            if (holdsEvents(resource) && resource.displayName == search->name &&
                DavAddress::isDirectMember(homeUrl, resource.href)) {
                search->done({{}, DavAddress::canonicalCollection(resource.href)});
                return;
            }
        }
        // No match: creation starts at attempt 1, the bare segment.
        makeCalendar(search, homeUrl, 1);
    });
}

QString CalDavDiscovery::notACalendarServer(const Search& search) {
    QString text = QStringLiteral("aucun serveur d'agenda (CalDAV) ne répond à l'adresse %1")
                       .arg(search.address.toDisplayString(QUrl::RemoveUserInfo));
    // Zero means the address never refused DAV with 405 or 501, so no status is added.
    if (search.noDav)
        text += QStringLiteral(" : le serveur web y refuse les demandes d'agenda (%1)").arg(search.noDav);
    return text +
           QStringLiteral(". Donnez l'adresse CalDAV de votre agenda ou de votre compte, telle que votre "
                          "service la donne (par exemple https://exemple.org/remote.php/dav/ pour "
                          "Nextcloud, https://exemple.org/dav.php/ pour Baïkal)");
}

QString CalDavDiscovery::calendarsToChooseFrom(const Search& search, const QUrl& home,
                                               const Multistatus& answer) {
    QStringList calendars;
    for (const DavResource& resource : answer.responses) {
        // The same filter askHome uses to match, so every listed calendar is one a name could
        // select.
        if (!holdsEvents(resource) || !DavAddress::isDirectMember(home, resource.href))
            continue;
        const QUrl address = DavAddress::canonicalCollection(resource.href);
        // Without a usable display name, the last path segment decoded: /dav/cal/work%20x/ gives
        // "work x".
        const QString name =
            resource.displayName && !resource.displayName->trimmed().isEmpty()
                ? TerminalText::shown(resource.displayName->trimmed())
                : QUrl::fromPercentEncoding(address.path().section(QLatin1Char('/'), -2, -2).toUtf8());
        calendars << QStringLiteral("« %1 » (%2)").arg(name, address.toDisplayString());
    }
    QUrl root = search.address;
    root.setPath(QStringLiteral("/"));
    QString text = QStringLiteral("l'agenda %1 n'existe pas sur ce serveur. ")
                       .arg(search.address.toDisplayString(QUrl::RemoveUserInfo));
    // Without a home, the server did not tell which calendars the account has.
    if (!home.isEmpty())
        text += calendars.isEmpty()
                    ? QStringLiteral("Ce compte n'a encore aucun agenda. ")
                    : QStringLiteral("Agendas de ce compte : %1. ").arg(calendars.join(QStringLiteral(", ")));
    return text +
           QStringLiteral("Donnez l'adresse de l'un d'eux, ou celle du serveur (%1) pour l'agenda « %2 », "
                          "créé s'il manque")
               .arg(root.toDisplayString(QUrl::RemoveUserInfo), search.name);
}

void CalDavDiscovery::makeCalendar(const std::shared_ptr<Search>& search, const QUrl& home, int attempt) {
    QString segment = DavAddress::segmentFor(search->name);
    // Attempt 1 uses the segment as is; attempt 3 appends "-3".
    if (attempt > 1)
        segment += QStringLiteral("-%1").arg(attempt);
    QUrl calendar = DavAddress::canonical(home);
    // The home path is kept fully encoded and the segment appended with a trailing slash in
    // StrictMode, so no part of it is encoded twice.
    calendar.setPath(calendar.path(QUrl::FullyEncoded) + segment + QLatin1Char('/'), QUrl::StrictMode);
    send(DavRequests::makeCalendar(calendar, search->name), [this, search, home, attempt,
                                                             calendar](const DavResponse& response) {
        // The answer is the address that was built, not one the server returns.
        if (response.answered() && (response.status == 201 || response.status == 200)) {
            search->done({{}, calendar});
            return;
        }
        // Something is there already: 405 or resource-must-be-null (RFC 4791 §5.3.1), which
        // Radicale sends with 409 and Xandikos inside a 207; try the next name.
        const bool taken = response.answered() && (response.status == 405 || response.status == 409 ||
                                                   davErrorNames(response.body, QStringLiteral("DAV:"),
                                                                 QStringLiteral("resource-must-be-null")));
        // After the fifth taken name the search fails instead of trying again.
        if (taken && attempt < kMaxNameAttempts) {
            makeCalendar(search, home, attempt + 1);
            return;
        }
        DavError error = errorOf(*search, response);
        // For these statuses the generic response error is replaced by a text naming the calendar
        // and the status, e.g. a 207 without resource-must-be-null gives "(207)".
        if (taken || response.status == 403 || response.status == 207)
            error.text = QStringLiteral("impossible de créer l'agenda « %1 » (%2)")
                             .arg(search->name, QString::number(response.status));
        fail(search, error);
    });
}
