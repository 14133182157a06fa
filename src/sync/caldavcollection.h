#pragma once

#include "sync/daverror.h"
#include "sync/davtransport.h"
#include "sync/multistatus.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class Clock;

// One member of the collection and the version the server holds.
struct DavMember {
    QUrl href;    // canonical (DavAddress::canonical)
    QString etag; // as the server wrote it; empty when it gave none (fetch the body to learn it)
};

struct DavCollectionState {
    QString syncToken; // empty: the server offers no sync-collection
    QString ctag;      // empty when the server has none
};

// A member of the collection that this sync could not learn about (left out of an answer, an answer the
// client cannot read, a status other than success): not gone, not changed, simply unknown for now.
struct DavUnknown {
    QUrl href;
    QString reason; // in French
    // The server gave it, but it cannot be read (a character XML forbids, say): it stays as unreadable
    // until it changes. Otherwise it may come next time.
    bool unreadable = false;
    QByteArray text; // with `unreadable`: the response as the server wrote it, to find a name in it
};

struct DavChanges {
    QList<DavMember> changed; // new or changed since the token
    QList<QUrl> removed;      // 404 members: the only way the report says that something went
    QList<DavUnknown> unknown;
    QString syncToken;      // to keep for the next time
    bool truncated = false; // the server sent part of the changes (507): ask again with the new token
};

// Every member of the collection, as a PROPFIND of depth 1 lists them. Only a complete listing tells that
// what it does not name is gone: one that the server marks as cut (507 on the collection) or that stops
// in the middle is not complete.
struct DavListing {
    QList<DavMember> members; // a member whose ETag could not be read has none: fetch its body
    bool complete = true;
};

struct DavBody {
    QUrl href;
    QString etag;
    QByteArray calendar;
};

struct DavBodies {
    QList<DavBody> found;
    // Asked for and not given (left out, 404, another status, unreadable): absence is not deletion.
    QList<DavUnknown> unknown;
};

// What an operation gives that gives nothing back: whether it went through is all there is.
struct DavNothing {};

struct DavWritten {
    QUrl href;
    QString etag; // empty when the server gave none or a weak one: fetch the body to learn the version
};

// The client of one calendar collection (RFC 4791) on a CalDAV server.
//
// Every operation answers once, later, through its callback: the value, or an error that says whether
// trying again later may help (DavError). None is answered after this object is destroyed. Members
// are addressed by their canonical href; an href outside the collection is refused, and whatever a
// server names outside it is left out of every answer. A request redirected elsewhere is an error: the
// calendar moved, and discovery must find it again.
class CalDavCollection final : public QObject {
    Q_OBJECT
public:
    template <class T> using Done = std::function<void(const DavResult<T>&)>;
    static constexpr int kMultigetBatch = 100;
    // No calendar of a person holds this many entries; a server that lists more is refused, so that
    // nothing a server says can make the client's work grow without end.
    static constexpr int kMostMembers = 100000;

    CalDavCollection(DavTransport& transport, const Clock& clock, const QUrl& collection,
                     QObject* parent = nullptr);

    QUrl url() const { return collection_; }

    // The sync-token and getctag (PROPFIND, Depth 0). An address that is not a calendar is refused.
    void fetchState(Done<DavCollectionState> done);

    // What changed since `token` (REPORT sync-collection, RFC 6578); an empty token asks for every
    // member. Kind TokenInvalid: the server no longer knows the token; NotSupported: it has no
    // sync-collection. Either way, list the collection instead.
    void fetchChanges(const QString& token, Done<DavChanges> done);

    // Every calendar object of the collection with its ETag (PROPFIND, Depth 1), neither the collection
    // itself nor the collections inside it. An answer that cannot be read is an error, never an empty
    // calendar; one whose responses can be read one by one gives those, and is complete only when it
    // names every member.
    void listMembers(Done<DavListing> done);

    // The bodies of these members (REPORT calendar-multiget), in batches of kMultigetBatch. A member the
    // answer leaves out, gives as 404 or with another status, or whose response cannot be read, is unknown
    // for now, with the reason; the others still come.
    void fetchBodies(const QList<QUrl>& members, Done<DavBodies> done);

    // The address a new entry with this UID gets (DavAddress::memberFor).
    QUrl memberFor(const QString& uid) const;

    // A new member (PUT, If-None-Match: *). Precondition: something is at that address already.
    void create(const QUrl& member, const QByteArray& calendar, Done<DavWritten> done);
    // A new version over `etag` (PUT, If-Match). Precondition: the server's copy is another version, or
    // is gone: fetch it and decide again, never send blindly.
    void update(const QUrl& member, const QString& etag, const QByteArray& calendar, Done<DavWritten> done);
    // Removes that version (DELETE, If-Match); a member already gone is removed too. Precondition: the
    // server's copy is another version.
    void remove(const QUrl& member, const QString& etag, Done<DavNothing> done);

private:
    template <class T>
    void sendFor(const DavRequest& request, Done<T> done,
                 std::function<DavResult<T>(const DavResponse&)> read);
    DavResult<DavCollectionState> readState(const DavResponse& response) const;
    DavResult<DavChanges> readChanges(const DavResponse& response, bool withToken) const;
    DavResult<DavListing> readListing(const DavResponse& response) const;
    void fetchBatch(QList<QUrl> remaining, DavBodies soFar, Done<DavBodies> done);
    void fetchOneByOne(QList<QUrl> remaining, int count, DavBodies soFar, Done<DavBodies> done);
    void readBatch(const DavResponse& response, const QList<QUrl>& batch, DavBodies& soFar) const;
    // A write of one member: the request, made for its canonical address, sent once writable() lets it.
    template <class T>
    void sendToMember(const QUrl& member, const QString* etag, Done<T> done,
                      const std::function<DavRequest(const QUrl& href)>& request,
                      std::function<DavResult<T>(const DavResponse&, const QUrl& href)> read);
    DavResult<DavWritten> readWrite(const DavResponse& response, const QUrl& member, bool creating) const;
    DavResult<DavNothing> readRemoval(const DavResponse& response, const QUrl& member) const;
    // The member's canonical address, or the error to answer at once: outside the collection, or (for a
    // change or a removal) no version to make it conditional on.
    DavResult<QUrl> writable(const QUrl& member, const QString* etag) const;
    template <class T> void answerLater(Done<T> done, const DavError& error);
    // The multistatus of a 207 answer to a request that reads the collection, or the error it stands for.
    DavResult<MultistatusParse> multistatusOf(const DavResponse& response, const QString& unexpected) const;
    // A read of the collection itself (its state, its listing): its multistatus, and the response in it
    // that describes the collection.
    struct AboutCollection {
        Multistatus read;
        DavResource self;
    };
    // The first steps of such a read: a 207 whose multistatus describes the collection; where
    // `partialWillDo`, responses read one by one do when the whole cannot be read.
    DavResult<AboutCollection> readAboutCollection(const DavResponse& response, bool partialWillDo) const;
    DavError notACalendar() const;
    // A conditional write or removal refused: the server's copy is another version (412).
    DavError changedMeanwhile(const QUrl& member) const;
    DavError outsideError(const QUrl& member) const;
    DavError movedError(const DavResponse& response, const QUrl& asked) const;
    DavError errorOf(const DavResponse& response) const;
    DavError unreadable(const QString& why) const;

    DavTransport& transport_;
    const Clock& clock_;
    QUrl collection_; // canonical, ending in "/"
};
