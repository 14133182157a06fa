/*
 * Builds the WebDAV and CalDAV requests the sync sends: PROPFINDs for collection state, member
 * listing and discovery, REPORTs for sync-collection and calendar-multiget, MKCALENDAR, and
 * conditional PUT and DELETE. XML bodies go through Body, which declares the DAV, CalDAV and
 * calendarserver namespaces on the root as d, c and cs. Body writes prop lists from
 * "namespace:local" names and closes the document in done(). xmlRequest then wraps the bytes with
 * the XML content type and an optional Depth header.
 */
#include "sync/davrequests.h"

#include <QXmlStreamWriter>

namespace DavRequests {

namespace {

// Namespace URIs that Body::prop matches property names against; kCalendarServer is the one
// holding getctag.
const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");
const QString kCalendarServer = QStringLiteral("http://calendarserver.org/ns/");

// An XML body with the three namespaces declared on its root.
class Body {
public:
    // xml_ writes into bytes_, which is declared before xml_ so it is built first; the root
    // element stays open until done().
    Body(const QString& ns, const QString& root) : xml_(&bytes_) {
        xml_.writeStartDocument();
        xml_.writeNamespace(kDav, QStringLiteral("d"));
        xml_.writeNamespace(kCalDav, QStringLiteral("c"));
        xml_.writeNamespace(kCalendarServer, QStringLiteral("cs"));
        xml_.writeStartElement(ns, root);
    }
    QXmlStreamWriter& xml() { return xml_; }
    void prop(const QStringList& names) {
        xml_.writeStartElement(kDav, QStringLiteral("prop"));
        for (const QString& name : names) {
            // "DAV:" keeps its colon; other namespaces end where the local name begins.
            const int colon = name.lastIndexOf(QLatin1Char(':'));
            const QString ns = name.startsWith(kDav) ? kDav : name.left(colon);
            xml_.writeEmptyElement(ns, name.mid(colon + 1));
        }
        xml_.writeEndElement();
    }
    // writeEndDocument closes every element still open, the root included, so the builders below
    // never end the root themselves.
    QByteArray done() {
        xml_.writeEndDocument();
        return bytes_;
    }

private:
    QByteArray bytes_;
    QXmlStreamWriter xml_;
};

// Depth is left out when empty, as for MKCALENDAR.
DavRequest xmlRequest(const QByteArray& method, const QUrl& url, const QByteArray& depth,
                      const QByteArray& body) {
    DavRequest request{method, url, {}, body};
    request.header("Content-Type", "application/xml; charset=utf-8");
    if (!depth.isEmpty())
        request.header("Depth", depth);
    return request;
}

// depth is sent as decimal text: 1 becomes "1".
DavRequest propfind(const QUrl& url, int depth, const QStringList& properties) {
    Body body(kDav, QStringLiteral("propfind"));
    body.prop(properties);
    return xmlRequest("PROPFIND", url, QByteArray::number(depth), body.done());
}

} // namespace

DavRequest collectionState(const QUrl& collection) {
    // Depth 0 asks about the collection itself, not its members.
    return propfind(collection, 0,
                    {QStringLiteral("DAV:resourcetype"), QStringLiteral("DAV:sync-token"),
                     QStringLiteral("http://calendarserver.org/ns/:getctag"),
                     QStringLiteral("DAV:displayname")});
}

DavRequest memberListing(const QUrl& collection) {
    // Depth 1 covers the collection and its immediate members.
    return propfind(collection, 1,
                    {QStringLiteral("DAV:resourcetype"), QStringLiteral("DAV:getetag"),
                     QStringLiteral("DAV:getcontenttype")});
}

DavRequest discoveryProperties(const QUrl& address, int depth) {
    return propfind(address, depth,
                    {QStringLiteral("DAV:resourcetype"), QStringLiteral("DAV:displayname"),
                     QStringLiteral("DAV:current-user-principal"),
                     QStringLiteral("urn:ietf:params:xml:ns:caldav:calendar-home-set"),
                     QStringLiteral("urn:ietf:params:xml:ns:caldav:supported-calendar-component-set")});
}

DavRequest syncCollection(const QUrl& collection, const QString& token) {
    Body body(kDav, QStringLiteral("sync-collection"));
    // The token is written as text, so an empty one gives an empty sync-token element. Depth stays
    // 0 here; sync-level sets the scope instead.
    body.xml().writeTextElement(kDav, QStringLiteral("sync-token"), token);
    body.xml().writeTextElement(kDav, QStringLiteral("sync-level"), QStringLiteral("1"));
    body.prop({QStringLiteral("DAV:getetag")});
    return xmlRequest("REPORT", collection, "0", body.done());
}

DavRequest calendarMultiget(const QUrl& collection, const QList<QUrl>& members) {
    Body body(kCalDav, QStringLiteral("calendar-multiget"));
    // The prop list comes before the hrefs. Each member is sent by its fully encoded path, without
    // scheme or host.
    body.prop({QStringLiteral("DAV:getetag"), QStringLiteral("urn:ietf:params:xml:ns:caldav:calendar-data")});
    for (const QUrl& member : members)
        body.xml().writeTextElement(kDav, QStringLiteral("href"), member.path(QUrl::FullyEncoded));
    return xmlRequest("REPORT", collection, "1", body.done());
}

DavRequest makeCalendar(const QUrl& collection, const QString& displayName) {
    Body body(kCalDav, QStringLiteral("mkcalendar"));
    QXmlStreamWriter& xml = body.xml();
    xml.writeStartElement(kDav, QStringLiteral("set"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeTextElement(kDav, QStringLiteral("displayname"), displayName);
    xml.writeStartElement(kCalDav, QStringLiteral("supported-calendar-component-set"));
    // Each component is an empty c:comp with a name attribute; writeAttribute applies to the
    // element just started, so it must come right after writeEmptyElement.
    for (const char* component : {"VEVENT", "VTODO"}) {
        xml.writeEmptyElement(kCalDav, QStringLiteral("comp"));
        xml.writeAttribute(QStringLiteral("name"), QLatin1String(component));
    }
    // These three close supported-calendar-component-set, prop and set, in that order; done()
    // closes the mkcalendar root.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    return xmlRequest("MKCALENDAR", collection, {}, body.done());
}

DavRequest put(const QUrl& member, const QByteArray& calendar, const QString& etag) {
    DavRequest request{"PUT", member, {}, calendar};
    request.header("Content-Type", "text/calendar; charset=utf-8");
    // An empty etag means create only: with If-None-Match: * the server refuses when the member
    // already exists, which fromResponse reads as Precondition for a 412.
    if (etag.isEmpty())
        request.header("If-None-Match", "*");
    else
        request.header("If-Match", etag.toLatin1());
    return request;
}

DavRequest remove(const QUrl& member, const QString& etag) {
    DavRequest request{"DELETE", member, {}, {}};
    // The delete goes through only while the server's version still matches etag.
    request.header("If-Match", etag.toLatin1());
    return request;
}

} // namespace DavRequests
