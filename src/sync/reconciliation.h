#pragma once

#include "platform/refusable.h"
#include "store/alertrecord.h"
#include "sync/syncstate.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// One entry of the calendar as the server holds it now, and what it becomes here.
struct RemoteVersion {
    QUrl href;
    QString etag;
    QByteArray text;
    QString uid;
    std::optional<qint64> order; // X-ILVANE-ORDER; none for an entry another program made
    QString stamp;               // CREATED, else DTSTAMP
    QString label;               // "Événement « Réunion »", to name it in the result
    // The alert it stands for here, or why it stays on the server: an entry that Ilvane wrote comes back
    // byte for byte, unless another program changed its date, time, repetition or summary, which then
    // win; a launch, a media file or a system action is never taken from a server.
    Refusable<AlertRecord> alert = Refusal{};
};

// What the server says of each alert in step (in the order of SyncState::alerts) and of the entries it
// holds that the state does not know.
struct RemoteView {
    struct Known {
        enum class Kind { Unchanged, Changed, Gone } kind = Kind::Unchanged;
        std::optional<RemoteVersion> version; // Changed
    };
    QList<Known> known;
    QList<RemoteVersion> added;
    int serverCount = 0; // the entries the calendar holds, for the guard against mass deletions
};

// What a sync is to do, decided from the profile, the state of the last sync and what the server holds:
// the profile afterwards, what to send and delete on the server, and what to tell.
//
// The profile is the truth on each machine: its alerts are matched to the synced ones by their records
// (equal alerts as a multiset); an alert changed at the place of a synced one keeps its entry; anything
// else is a deletion and a creation. Against the server: the same change on both sides is nothing to do;
// a change beats a deletion; two different changes give the server's version, and the local one is set
// aside where the user can get it back. Programs, media files and system actions stay on this machine.
struct SyncPlan {
    QList<AlertRecord> profile; // the profile's alerts afterwards, in order
    bool profileChanges = false;

    // The synced alerts afterwards, as they will be once the sends and deletions are done: a new one has
    // its UID but no address or version yet.
    QList<SyncedAlert> alerts;
    // For each of `alerts`, the alert as the last sync left it, when it was in step: what the state keeps
    // again when its send does not get through.
    QList<std::optional<SyncedAlert>> before;
    // The alerts (indexes into `alerts`) to create (no address yet) or to update on the server.
    QList<int> sends;
    // The entries to delete on the server, as the last sync left them.
    QList<SyncedAlert> removals;

    QList<LeftOutEntry> leftOut;   // the server's entries that stay there
    QList<AlertRecord> setAside;   // local versions that a conflict set aside
    SyncResult result;             // the counts, but for sent and deletedThere, counted as they are done
    bool tooManyDeletions = false; // more than half of either side (and more than five): ask first
};

namespace Reconciliation {

// Whether an alert travels: not a program, a media file or a system action, and a record the editor could
// have written (any other has no faithful form in a calendar).
bool travels(const AlertRecord& record);

struct Options {
    std::function<QString()> newUid;
    bool allowManyDeletions = false;
};

SyncPlan plan(const QList<AlertRecord>& profile, const SyncState& state, const RemoteView& remote,
              const Options& options);

} // namespace Reconciliation
