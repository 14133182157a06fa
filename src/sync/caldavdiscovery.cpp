#include "sync/caldavdiscovery.h"

#include "platform/clock.h"
#include "sync/davaddress.h"
#include "sync/davrequests.h"

namespace {

using Kind = DavError::Kind;
constexpr int kMaxNameAttempts = 5;

const DavResource* resourceAt(const Multistatus& answer, const QUrl& address) {
    const QUrl wanted = DavAddress::canonical(DavAddress::asCollection(address));
    for (const DavResource& resource : answer.responses)
        if (DavAddress::canonical(DavAddress::asCollection(resource.href)) == wanted)
            return &resource;
    return answer.responses.size() == 1 ? &answer.responses.first() : nullptr;
}

// "https://example.org:443": the scheme, host and port that the password is kept to.
QString originOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https")  ? 443
                            : scheme == QLatin1String("http") ? 80
                                                              : -1;
    return QStringLiteral("%1://%2:%3")
        .arg(scheme, url.host().toLower(), QString::number(url.port(defaultPort)));
}

bool holdsEvents(const DavResource& resource) {
    return resource.isCalendar &&
           (!resource.supportedComponents || resource.supportedComponents->contains(QLatin1String("VEVENT")));
}

} // namespace

struct CalDavDiscovery::Search {
    QUrl address;
    QString name;
    Done done;
};

CalDavDiscovery::CalDavDiscovery(DavTransport& transport, const Clock& clock, QObject* parent)
    : CalDavDiscovery(transport, clock, Redirects::StayOnOrigin, parent) {}

CalDavDiscovery::CalDavDiscovery(DavTransport& transport, const Clock& clock, Redirects redirects,
                                 QObject* parent)
    : QObject(parent), transport_(transport), clock_(clock), redirects_(redirects) {}

void CalDavDiscovery::find(const QUrl& address, const QString& calendarName, Done done) {
    auto search = std::make_shared<Search>(Search{address, calendarName, std::move(done)});
    askAddress(search);
}

void CalDavDiscovery::send(DavRequest request, std::function<void(const DavResponse&)> done) {
    request.mayLeaveOrigin = redirects_ == Redirects::MayLeaveOriginOverHttps;
    transport_.send(request, this, std::move(done));
}

DavError CalDavDiscovery::errorOf(const Search& search, const DavResponse& response) const {
    DavError error = DavErrors::fromResponse(response, clock_.now().toUTC());
    if (response.answered() && response.status == 401 && originOf(response.url) != originOf(search.address))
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
    if (!response.answered() || response.status != 207)
        return {errorOf(search, response), {}};
    MultistatusParse parsed = MultistatusParser::parse(response.body, response.url);
    if (!parsed.result)
        return {DavError::of(Kind::BadAnswer, parsed.error), {}};
    return {{}, std::move(*parsed.result)};
}

void CalDavDiscovery::fail(const std::shared_ptr<Search>& search, const DavError& error) {
    DavError told = error;
    told.text = QStringLiteral("recherche de l'agenda sur %1 : %2").arg(search->address.host(), error.text);
    search->done({told, {}});
}

void CalDavDiscovery::fail(const std::shared_ptr<Search>& search, const QString& text) {
    fail(search, DavError::of(Kind::Refused, text));
}

void CalDavDiscovery::askAddress(const std::shared_ptr<Search>& search) {
    send(DavRequests::discoveryProperties(search->address, 0), [this, search](const DavResponse& response) {
        const DavResult<Multistatus> answer = multistatusOf(*search, response);
        if (!answer.ok()) {
            // Only a refusal of this one address leaves the well-known way open.
            const bool otherWay =
                answer.error.kind == Kind::BadAnswer ||
                (answer.error.kind == Kind::Refused && response.answered() && response.status != 401);
            if (otherWay)
                askWellKnown(search);
            else
                fail(search, answer.error);
            return;
        }
        const DavResource* self = resourceAt(answer.value, response.url);
        if (self && self->isCalendar) {
            search->done({{}, DavAddress::canonical(DavAddress::asCollection(response.url))});
            return;
        }
        if (self && !self->calendarHomeSet.isEmpty())
            askHome(search, self->calendarHomeSet.first());
        else if (self && self->currentUserPrincipal)
            askPrincipal(search, *self->currentUserPrincipal);
        else
            askWellKnown(search);
    });
}

void CalDavDiscovery::askWellKnown(const std::shared_ptr<Search>& search) {
    QUrl wellKnown = search->address;
    wellKnown.setPath(QStringLiteral("/.well-known/caldav"));
    wellKnown.setQuery(QString());
    wellKnown.setFragment(QString());
    send(DavRequests::discoveryProperties(wellKnown, 0), [this, search](const DavResponse& response) {
        const DavResult<Multistatus> answer = multistatusOf(*search, response);
        if (!answer.ok()) {
            if (answer.error.kind == Kind::Refused && response.answered() && response.status != 401)
                fail(search, QStringLiteral("aucun service d'agenda (CalDAV) à cette adresse"));
            else
                fail(search, answer.error);
            return;
        }
        const DavResource* self = resourceAt(answer.value, response.url);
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
             const DavResource* self = resourceAt(answer.value, principal);
             if (self && !self->calendarHomeSet.isEmpty())
                 askHome(search, self->calendarHomeSet.first());
             else
                 fail(search, QStringLiteral("le compte n'a pas de dossier d'agendas"));
         });
}

void CalDavDiscovery::askHome(const std::shared_ptr<Search>& search, const QUrl& home) {
    const QUrl homeUrl = DavAddress::asCollection(home);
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
        for (const DavResource& resource : answer.value.responses) {
            if (holdsEvents(resource) && resource.displayName == search->name &&
                DavAddress::isDirectMember(homeUrl, resource.href)) {
                search->done({{}, DavAddress::canonical(DavAddress::asCollection(resource.href))});
                return;
            }
        }
        makeCalendar(search, homeUrl, 1);
    });
}

void CalDavDiscovery::makeCalendar(const std::shared_ptr<Search>& search, const QUrl& home, int attempt) {
    QString segment = DavAddress::segmentFor(search->name);
    if (attempt > 1)
        segment += QStringLiteral("-%1").arg(attempt);
    QUrl calendar = DavAddress::canonical(home);
    calendar.setPath(calendar.path(QUrl::FullyEncoded) + segment + QLatin1Char('/'), QUrl::StrictMode);
    send(DavRequests::makeCalendar(calendar, search->name), [this, search, home, attempt,
                                                             calendar](const DavResponse& response) {
        if (response.answered() && (response.status == 201 || response.status == 200)) {
            search->done({{}, calendar});
            return;
        }
        // Something is there already: 405 or resource-must-be-null (RFC 4791 §5.3.1), which
        // Radicale sends with 409 and Xandikos inside a 207; try the next name.
        const bool taken = response.answered() && (response.status == 405 || response.status == 409 ||
                                                   xmlHoldsElement(response.body, QStringLiteral("DAV:"),
                                                                   QStringLiteral("resource-must-be-null")));
        if (taken && attempt < kMaxNameAttempts) {
            makeCalendar(search, home, attempt + 1);
            return;
        }
        DavError error = errorOf(*search, response);
        if (taken || response.status == 403 || response.status == 207)
            error.text = QStringLiteral("impossible de créer l'agenda « %1 » (%2)")
                             .arg(search->name, QString::number(response.status));
        fail(search, error);
    });
}
