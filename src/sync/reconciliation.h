#pragma once

#include "platform/refusable.h"
#include "store/alertrecord.h"
#include "sync/syncstate.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// One entry of the calendar as the server holds it now, and what it becomes here.
struct RemoteVersion {
    QUrl href;
    QString etag;
    QByteArray text;
    QString uid;
    std::optional<qint64> order; // X-ILVANE-ORDER; none for an entry another program made
    QString stamp;               // CREATED, else DTSTAMP; only for an entry without a key, which it places
    QString label; // "« Réunion » du 14/01/27 à 14:00", to name it in the result; only when it stays there
    // Written by this program, and left so by the others: its text is made again from the record when it
    // changes here. Any other entry is changed in place, from its text.
    bool ownText = false;
    // The alert it stands for here, or why it stays on the server: an entry that Ilvane wrote comes back
    // byte for byte, unless another program changed its date, time, repetition or summary, which then
    // win; a launch, a media file or a system action is never taken from a server.
    Refusable<AlertRecord> alert = Refusal{};
    // No longer meant to come (a cancelled event, a finished task): an alert it stood for goes, as when the
    // entry is deleted; the entry itself stays on the server.
    bool withdrawn = false;
};

// What the server says of each alert in step (in the order of SyncState::alerts) and of the entries it
// holds that the state does not know.
struct RemoteView {
    struct Known {
        // Unknown: this sync could not learn about it (left out of an answer, unreadable): it is left as it
        // is, and nothing is concluded from its absence.
        enum class Kind { Unchanged, Changed, Gone, Unknown } kind = Kind::Unchanged;
        // Changed. Held apart: most alerts of a large calendar are unchanged, and carry none.
        std::shared_ptr<RemoteVersion> version;
    };
    QList<Known> known;
    QList<RemoteVersion> added;
    int serverCount = 0; // the entries the calendar holds, for the guard against mass deletions
};

// One synced alert as the plan leaves it: in step afterwards, once its send (if any) went through.
struct PlannedAlert {
    SyncedAlert afterwards; // a new one has its UID and address, but no version yet
    AlertRecord record;
    // As the last sync left it, when it was in step: what the state keeps again when its send does not get
    // through. Held apart: most alerts of a first sync have none, and a plan may hold tens of thousands.
    std::shared_ptr<const SyncedAlert> before;
    // The server's last text of an entry that another program wrote, which a send changes in place; empty
    // for an entry this program writes from the record.
    QByteArray theirText;
};

// A request the plan makes of the server.
struct ServerAction {
    enum class Kind { Create, Update, Remove };
    Kind kind = Kind::Create;
    int alert = -1;      // Create and Update: the alert (index into SyncPlan::alerts)
    SyncedAlert removal; // Remove: the entry as the last sync left it
};

// What a sync is to do, decided from the profile, the state of the last sync and what the server holds:
// the profile afterwards, what to send and delete on the server, and what to tell.
//
// The profile is the truth on each machine: its alerts are matched to the synced ones by their records
// (equal alerts as a multiset); an alert changed at the place of a synced one keeps its entry; anything
// else is a deletion and a creation. Against the server: the same change on both sides is nothing to do;
// a change beats a deletion; two different changes give the server's version, and the local one is set
// aside where the user can get it back. Programs, media files and system actions stay on this machine.
// Every decision is made here, including those a failed precondition (412) calls for: the sync asks the
// server again and plans once more.
struct SyncPlan {
    QList<AlertRecord> profile; // the profile's alerts afterwards, in order
    bool profileChanges = false;

    QList<PlannedAlert> alerts; // in the order of the calendar's keys
    QList<ServerAction> actions;
    // Entries whose fate this sync could not learn, deleted here meanwhile: kept in the state as they are,
    // for the next sync to settle.
    QList<SyncedAlert> unsettled;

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
    std::function<QUrl(const QString& uid)> addressFor; // where a new entry goes
    bool allowManyDeletions = false;
};

SyncPlan plan(const QList<AlertRecord>& profile, const SyncState& state, const RemoteView& remote,
              const Options& options);

} // namespace Reconciliation
