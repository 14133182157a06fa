#pragma once

#include "sync/caldavcollection.h"
#include "sync/entryversions.h"
#include "sync/reconciliation.h"
#include "sync/syncstate.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUrl>

// What the server told one round of a sync, gathered from its answers: the members that changed (with a
// listing: every member), those it said were removed, those it could not tell about, and the bodies
// fetched. Absence is not deletion: only a 404 member of sync-collection, or a member that a complete
// listing does not name, is gone.
class ServerChanges {
public:
    void takeChanges(const DavChanges& changes);
    void takeListing(const DavListing& listing);
    void takeBodies(const DavBodies& bodies);
    // The changes asked for from no token named every member, as a complete listing does.
    void namedEverything();

    // The members whose bodies this machine must fetch.
    QList<QUrl> toFetch(const EntryVersions& known) const;
    // Whether something could not be learnt this time (left out of an answer, or an answer cut short):
    // the calendar's sync token is then not moved on, so that the next sync asks again.
    bool missedSomething() const { return missed_; }

    // What the plan reads. The writes that a sync cut short left on their way (SyncedAlert::pending) are
    // settled in `state` first: taken when the server holds the version they carried, else not taken.
    // The changes go into the view, and are left empty.
    RemoteView viewFor(SyncState& state) &&;

private:
    std::optional<RemoteVersion> unreadableVersion(const QUrl& href) const;

    bool listedWhole_ = false;
    int listed_ = 0;
    QHash<QUrl, QString> changed_;
    QSet<QUrl> removed_;
    QHash<QUrl, DavUnknown> unknown_;
    QHash<QUrl, RemoteVersion> versions_; // the bodies fetched, read
    bool missed_ = false;
};
