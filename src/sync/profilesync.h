#pragma once

#include "platform/refusable.h"
#include "sync/caldavcollection.h"
#include "sync/reconciliation.h"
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
// 1. The calendar is found (the first time, or when its address changed), and asked whether anything
//    changed since the last sync (its sync token and ctag: one request when nothing did).
// 2. What changed there comes with sync-collection, or, where the server lacks it or no longer knows the
//    token, from a full listing: deleted is what was known less what is listed. The bodies of what is
//    new or changed come with calendar-multiget.
// 3. The plan (Reconciliation) decides from the profile, the state of the last sync and the server's
//    entries. The profile is changed first, under its lock, and only when it is still as it was read (else
//    the plan is made again from it as it is now); then new entries are sent with If-None-Match, changes
//    with If-Match, deletions with If-Match. A 412 fetches the server's copy and decides once more, then
//    leaves the rest to the next sync: nothing is sent blindly.
// 4. The state is written after the profile. A sync cut short anywhere loses and doubles nothing: the
//    next one matches alerts and entries by their records.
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
    };
    ProfileSync(Setup setup, QObject* parent = nullptr);
    ~ProfileSync() override;

    // Runs the sync; finished() comes once, later.
    void start();

    // The profile's state as this sync has it: as read at the start, then as it left it (empty before
    // start(), or when the profile is not kept in step with a calendar).
    const SyncState& state() const;

    // The number of requests made so far, for measures.
    int requests() const { return requests_; }

signals:
    // The sync ended: done (with what it did, also kept in the profile's state), or refused with the
    // reason: temporary when a later try may cure it (the server away or busy; the state says when to try
    // again), remote when the server refused, refused when the user has a word to say first (no calendar
    // set; many deletions to confirm: the result then awaits confirmation).
    void finished(const Refusable<SyncResult>& result);

private:
    struct Run;
    void findCalendar();
    void checkState();
    void fetchChanges();
    void listAll();
    void fetchBodies(const QList<QUrl>& hrefs);
    void decide();
    void sendNext();
    void removeNext();
    void settle412s();
    void confirmToken();
    void finish();
    // The state after what went through: the sends and deletions not done are changes for next time.
    void keepWhatWentThrough();
    void fail(const DavError& error);
    void fail(const Refusal& refusal, int retryAfterSeconds = -1);

    Setup setup_;
    std::unique_ptr<Run> run_;
    int requests_ = 0;
};
