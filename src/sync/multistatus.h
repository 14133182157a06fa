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

struct Multistatus {
    QList<DavResource> responses;
    std::optional<QString> syncToken; // the sync-collection report's new token
};

struct [[nodiscard]] MultistatusParse {
    std::optional<Multistatus> result;
    QString error; // in French, when result is empty
};

// Reads a multistatus body. Anything that is not a well-formed DAV:multistatus is an error, never an
// empty answer: a body that does not close, a document type declaration (entities), nesting deeper than
// a multistatus needs, a response without an href. Reads iteratively, whatever the input.
namespace MultistatusParser {
MultistatusParse parse(const QByteArray& body, const QUrl& requestUrl);
}

// Whether a WebDAV error body (<DAV:error>) names this precondition, e.g. "valid-sync-token" in DAV:.
bool davErrorNames(const QByteArray& body, const QString& namespaceUri, const QString& name);
// Whether an XML body holds this element anywhere (a precondition inside a multistatus, for one).
bool xmlHoldsElement(const QByteArray& body, const QString& namespaceUri, const QString& name);
