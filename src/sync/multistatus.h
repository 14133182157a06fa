#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One <response> of a WebDAV multistatus answer (RFC 4918), with the properties that the CalDAV client
// asks for. A property counts only when it came in a propstat whose status is 2xx; the others stay
// unset. Addresses are resolved against the request's address and written canonically
// (DavAddress::canonical), so that they compare equal whatever the server's percent-encoding.
struct DavResource {
    QUrl href;
    int status = 0; // the response's own status (a removed member in sync-collection: 404); 0 when absent

    std::optional<QString> etag; // as the server wrote it, quotes and all: an ETag is opaque
    std::optional<QByteArray> calendarData;
    std::optional<QString> displayName;
    std::optional<QString> contentType;
    std::optional<QString> syncToken; // as a property of the collection
    std::optional<QString> ctag;      // http://calendarserver.org/ns/ getctag
    bool hasResourceType = false;
    bool isCollection = false;
    bool isCalendar = false;
    std::optional<QStringList> supportedComponents; // "VEVENT", "VTODO", …
    std::optional<QUrl> currentUserPrincipal;
    QList<QUrl> calendarHomeSet;
};

// A <response> of the answer that could not be read, while the others could.
struct UnreadableResponse {
    QUrl href;       // canonical; empty when even its address could not be read
    QString reason;  // in French
    QByteArray text; // the response as the server wrote it, at most 64 KiB: a caller may find a name in it
};

struct Multistatus {
    QList<DavResource> responses;
    std::optional<QString> syncToken; // the sync-collection report's new token
    // Read response by response (see MultistatusParse::partial): those that could not be read, and
    // whether the answer was cut short (it does not close: what follows the last response read is unknown).
    QList<UnreadableResponse> unreadable;
    bool cutShort = false;
};

struct [[nodiscard]] MultistatusParse {
    std::optional<Multistatus> result;
    QString error; // in French, when result is empty
    // When the answer as a whole is not well-formed but it is a DAV:multistatus: what its responses say,
    // read one by one, each of them whole or not at all. One entry that a server serves with a character
    // XML forbids, or an answer cut short, then spoils only itself: a caller that can go on without some
    // entries reads this, the others keep to the error.
    std::optional<Multistatus> partial;
};

// Reads a multistatus body. Anything that is not a well-formed DAV:multistatus is an error, never an
// empty answer: a body that does not close, a document type declaration (entities), nesting deeper than
// a multistatus needs, a response without an href. Reads iteratively, whatever the input.
namespace MultistatusParser {
MultistatusParse parse(const QByteArray& body, const QUrl& requestUrl);
}

// The response that describes the resource at `address` (a collection: compared as one, ending in "/"):
// the one at its address, else the only one of the answer; nothing when the answer does not describe it.
const DavResource* responseAbout(const Multistatus& answer, const QUrl& address);

// Whether a WebDAV answer names this precondition, e.g. "valid-sync-token" in DAV:, in a DAV:error: the
// body itself, as most servers send it, or one inside a multistatus response, as Xandikos does.
bool davErrorNames(const QByteArray& body, const QString& namespaceUri, const QString& name);
