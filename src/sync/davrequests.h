#pragma once

#include "sync/davtransport.h"

#include <QList>
#include <QString>
#include <QUrl>

// The WebDAV and CalDAV requests the client sends, with their XML bodies (RFC 4918, 4791, 6578).
// Properties are named "DAV:getetag", "urn:ietf:params:xml:ns:caldav:calendar-data", … (namespace and
// local name, split at the last colon).
namespace DavRequests {

// The properties of the collection that tell whether it changed: sync-token, getctag, resourcetype.
DavRequest collectionState(const QUrl& collection);
// Every member's ETag and kind (PROPFIND, Depth 1).
DavRequest memberListing(const QUrl& collection);
// What changed since `token` (empty: everything), with the ETags (REPORT sync-collection, sync-level 1).
DavRequest syncCollection(const QUrl& collection, const QString& token);
// The bodies and ETags of these members (REPORT calendar-multiget).
DavRequest calendarMultiget(const QUrl& collection, const QList<QUrl>& members);
// What discovery needs to know of an address (PROPFIND, Depth 0 or 1).
DavRequest discoveryProperties(const QUrl& address, int depth);
// A new calendar with this display name, for events and tasks (MKCALENDAR).
DavRequest makeCalendar(const QUrl& collection, const QString& displayName);

// PUT of an iCalendar body: new when `etag` is empty (If-None-Match: *), else over that version only.
DavRequest put(const QUrl& member, const QByteArray& calendar, const QString& etag);
// DELETE of that version only.
DavRequest remove(const QUrl& member, const QString& etag);

} // namespace DavRequests
