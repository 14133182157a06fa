#pragma once

#include "platform/refusable.h"

#include <QString>
#include <QUrl>

// Rules about the addresses the CalDAV client may talk to and the names it makes on a server.
namespace DavAddress {

// 127.0.0.0/8, ::1 and "localhost": the only hosts that plain http may reach, since nothing there
// crosses a network.
bool isLoopbackHost(const QString& host);

// Empty when the client may contact the address; otherwise why not, in French. Only https, and http to
// a loopback host; no user name or password inside the address.
QString refusalOf(const QUrl& url);

// Why an address the user typed cannot be a calendar's, in French; done when it can.
Done checkTyped(const QString& address);

// The address with its path ending in "/", as WebDAV names a collection.
QUrl asCollection(const QUrl& url);

// "https://example.org:443": the scheme, host and port that the password and redirects are judged by.
// Empty for an address without a host.
QString originOf(const QUrl& url);

// The same resource, written one way: scheme and host in lower case, no fragment or query, the path's
// dot segments removed and each segment percent-encoded alike (only letters, digits and "-._~!$&'()*+,;=:@"
// stay as they are). Servers differ in how they encode a name; the client compares addresses in this
// form.
QUrl canonical(const QUrl& url);

// A collection's address in that one form, ending in "/": two addresses name the same collection when
// these are equal.
QUrl canonicalCollection(const QUrl& url);

// Whether `member` lies directly inside the collection `collection` (one segment below it).
bool isDirectMember(const QUrl& collection, const QUrl& member);

// The address of a new calendar object inside the collection for an entry of this UID. The UID comes
// from anywhere and may hold any character: it is percent-encoded, and a UID that an encoding would not
// keep inside the collection on every server (one with "/", "\", "%" or a control character), a UID too
// long, empty or starting with "." (a hidden file on many servers) gets a name made from its SHA-256
// instead. The same UID always gives the same address.
QUrl memberFor(const QUrl& collection, const QString& uid);

// memberFor for many UIDs of one collection: the collection is made canonical once.
class CollectionMembers {
public:
    explicit CollectionMembers(const QUrl& collection);
    QUrl addressOf(const QString& uid) const;

private:
    QUrl collection_; // canonical
    QString path_;    // its path, encoded
};

// A path segment for a new calendar named `name`: its letters and digits (accents dropped), other
// characters folded into "-", at most 60 characters; "ilvane" when nothing is left.
QString segmentFor(const QString& name);

} // namespace DavAddress
