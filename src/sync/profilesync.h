#pragma once

#include "platform/refusable.h"
#include "sync/caldavcollection.h"
#include "sync/reconciliation.h"
#include "sync/synclock.h"
#include "sync/syncstate.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Clock;
class FileSystem;
class DavTransport;

// One sync of a profile with its calendar on a CalDAV server, in both directions.
//
// 1. The sync's lock is taken (one writer of the state at a time) and the state read, without its entries.
//    The calendar is found the first time (discovery), then asked whether anything changed since the last
//    sync (its sync token and ctag: one request when nothing did). When nothing did, and the profile is
//    the one the state was settled for (SyncState::settledProfile), the sync ends there, having read the
//    state's first line, the profile and one answer. Otherwise the entries are read.
// 2. What changed there comes with sync-collection (a bounded number of pages), or, where the server lacks
//    it, no longer knows the token or keeps saying that more is to come, from a full listing. Only a 404
//    member of sync-collection or a complete listing says that an entry has gone; an entry the server
//    could not tell about is unknown for this sync, and the token is then not moved on. The bodies of what
//    is new or changed come with calendar-multiget; one that cannot be read is left out by name.
// 3. The plan (Reconciliation) decides from the profile, the state and the server's entries, and decides
//    alone: the profile is read, planned from and changed under its lock (a writer here waits for it), the
//    state is written, then new entries are sent with If-None-Match, changes with If-Match, deletions with
//    If-Match. Before each batch of these writes the state is written with the writes on their way, so
//    that a sync cut short anywhere leaves a state that knows every entry the server may have taken: the
//    next sync settles them, and nothing is lost, doubled or brought back. A write refused because the
//    server's copy changed (412) sends the sync back to step 2 for another round, at most MostRounds in all.
// 4. The state is written at the end, with the sync token. What could not be sent or deleted is told
//    (SyncResult::notDone), and the sync is then refused: the next one tries again.
//
// Nothing is sent or deleted, and the profile is left alone, when the plan would delete more than half of
// the alerts of either side (and more than five), unless asked; the result then awaits the user's word.
class ProfileSync final : public QObject {
    Q_OBJECT
public:
    struct Setup {
        FileSystem& files;
        const Clock& clock;
        DavTransport& transport;
        QString profilePath;
        bool allowManyDeletions = false;
        std::function<QString()> newUid; // UIDs for new entries; by default random ones
        QString lockFolder;              // where the sync's lock lives (SyncLock); empty: none, for tests
        // The user asked for this sync and reads its result: a discovery may follow the server to another
        // address over https; the calendar found is in the result.
        bool userStarted = false;
    };
    static constexpr int MostRounds = 3;
    // Writes sent between two writings of the state.
    static constexpr int WritesPerCheckpoint = 32;
    // Pages of changes one round asks for, however many the server announces; then it lists the calendar.
    static constexpr int MostPages = 100;
    // Members whose bodies are fetched (in batches) and read before the next ones are asked for.
    static constexpr int BodiesPerSlice = 500;

    ProfileSync(Setup setup, QObject* parent = nullptr);
    ~ProfileSync() override;

    // What a sync starts from: its lock, taken, and the profile's state read under it.
    struct Held {
        SyncLock lock;
        SyncState state;
    };
    // Takes the sync's lock without waiting and reads the state under it: refused (Busy) while another
    // sync of the profile runs, refused when the state cannot be read or the profile is kept in step with
    // no calendar.
    static Refusable<Held> hold(FileSystem& files, const QString& lockFolder, const QString& profilePath);

    // Runs the sync; finished() comes once, later.
    void start();
    // The same, from what the caller held (and read the account's password with, meanwhile).
    void start(Held held);

    // The profile's state as this sync has it: as read at the start, then as it left it (empty before
    // start(), or when the profile is not kept in step with a calendar).
    const SyncState& state() const;

signals:
    // The sync ended: done (with what it did, also kept in the profile's state), or refused with the
    // reason: temporary when a later try may cure it (the server away or busy, writes the server did not
    // take; the state says when to try again), remote when the server refused, busy when another sync of
    // the profile runs, refused when the user has a word to say first (no calendar set; many deletions to
    // confirm: the result then awaits confirmation).
    void finished(const Refusable<SyncResult>& result);

private:
    struct Run;
    // Reads the state's entries, when the sync needs them and has not read them yet.
    Done readEntries();
    // Whether the profile is as the last sync that settled the state left it, so that with the calendar
    // unchanged this sync has nothing to do.
    bool nothingToDo() const;
    void endUnchanged();
    // The version of the profile that the state is left settled for (SyncState::settledProfile): the one
    // a plan with nothing new from the calendar would leave alone; empty when there is none.
    QByteArray settledProfile(bool nothingDone);
    void findCalendar();
    void beginRound();
    void fetchChanges(const QString& since);
    void listAll();
    void fetchBodies();
    void fetchNextBodies();
    void decide();
    // The plan from what the server said, and the profile written by it: false when the sync ended there.
    bool planAndWriteProfile();
    // The profile read, the plan made from it and the profile written by it, all under the profile's lock.
    Done planAndWriteUnderLock(RemoteView remote);
    void checkpoint();
    void sendNext();
    void afterWrites();
    void learnVersions();
    void confirmToken();
    void finish();
    void end(const Refusable<SyncResult>& result);
    void fail(const DavError& error);
    void fail(const Refusal& refusal, int retryAfterSeconds = -1);
    // What the state holds of the synced alerts, as the plan's writes went so far.
    QList<SyncedAlert> alertsAfterWrites() const;
    Done saveState();

    Setup setup_;
    std::unique_ptr<Run> run_;
};
