#pragma once

#include "sync/syncstate.h"

#include <QHash>
#include <QString>
#include <QUrl>

// The versions of the calendar's entries that a profile's sync state knows, by address: its alerts'
// entries and the entries it left out. A member the server lists at a version known here need not be
// fetched again.
class EntryVersions {
public:
    explicit EntryVersions(const SyncState& state) {
        for (const SyncedAlert& alert : state.alerts)
            versions_.insert(alert.href, alert.etag);
        for (const LeftOutEntry& entry : state.leftOut)
            versions_.insert(entry.href, entry.etag);
    }

    bool knows(const QUrl& href) const { return versions_.contains(href); }

    // Whether the body of the member at `href` must be fetched to know it at version `etag`: a member not
    // known here, known at another version, or whose version the server does not tell.
    bool mustFetch(const QUrl& href, const QString& etag) const {
        return etag.isEmpty() || versions_.value(href) != etag;
    }

private:
    QHash<QUrl, QString> versions_;
};
