#pragma once

#include "platform/filesystem.h"
#include "platform/refusable.h"
#include "store/alertrecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What a record is known by in the sync's state: 16 bytes of the SHA-256 of its 314 bytes, then 4 of its
// date and time fields' and 4 of its message's. The state never needs a record's texts, only whether two
// records are the same, or share their time or their message (an alert changed here is told from one
// deleted beside another added by them), so it keeps this in place of them.
using RecordDigest = QByteArray;
RecordDigest digestOf(const AlertRecord& record);
RecordDigest digestOf(const QByteArray& recordBytes);
// Its first part alone, the whole record's, from the record's bytes or from a digest: enough to tell
// whether two records are the same.
QByteArray wholeRecordDigest(const QByteArray& recordBytes);
QByteArray wholeRecordPart(const RecordDigest& digest);
// Whether two records, by their digests, come at the same date and time, or say the same message.
bool sameWhen(const RecordDigest& a, const RecordDigest& b);
bool sameWhat(const RecordDigest& a, const RecordDigest& b);

// A version of an alert sent to the server whose answer this machine has not heard (the sync was cut short
// while it was on its way): the next sync learns from the server whether it was taken.
struct PendingWrite {
    RecordDigest digest;
    std::optional<qint64> order;

    bool operator==(const PendingWrite&) const = default;
};

// One alert kept in step with one entry of the calendar: where the entry is, the version the server had
// and the record both sides held at the last sync. Records have no ids: a profile's alerts are matched to
// these by their digests.
struct SyncedAlert {
    QString uid;
    QUrl href;
    QString etag;                // the server's version; empty when not known yet
    RecordDigest digest;         // the record both sides held; empty for an entry never agreed (a new one)
    std::optional<qint64> order; // its key (OrderKeys); none for an entry that another program made
    QString stamp;               // when another program made it (CREATED, else DTSTAMP): its place
    int position = 0;            // its place in the profile at the last sync, from 0
    // The server's last text of an entry that another program wrote, kept so that a change made here is
    // made in place (only what changed here changes there); empty for the entries this program wrote,
    // whose text it makes again from the record.
    QByteArray text;
    std::optional<PendingWrite> pending;

    // Where it stands among the synced alerts: by key, those another program made after, by date then UID.
    bool sortsBefore(const SyncedAlert& other) const;
    // The record this machine holds for it: the one on its way to the server, else the one agreed.
    const RecordDigest& localDigest() const { return pending ? pending->digest : digest; }

    bool operator==(const SyncedAlert&) const = default;
};

// An entry of the calendar that cannot become an alert: left on the server untouched and listed.
struct LeftOutEntry {
    QUrl href;
    QString etag;
    QString label;  // "« Réunion » du 14/01/27 à 14:00"
    QString reason; // in French

    bool operator==(const LeftOutEntry&) const = default;
};

// A local version that a conflict set aside (the server's won): the user can get it back.
struct KeptVersion {
    AlertRecord record;
    QDateTime when;

    bool operator==(const KeptVersion&) const = default;
};

// What the last sync did, for the window and the command line.
struct SyncResult {
    QDateTime when;       // invalid: no sync yet
    int sent = 0;         // alerts sent (new or changed)
    int received = 0;     // alerts received (new or changed)
    int deletedHere = 0;  // alerts deleted in the profile because the calendar lost them
    int deletedThere = 0; // entries deleted on the server because the profile lost them
    int conflicts = 0;    // changes made on both sides: the server's applied, the local one kept aside
    int staysHere = 0;    // programs, media files and system actions: they never travel
    QStringList leftOut;  // entries of the calendar that stayed there, each with its reason
    // What this sync had to send or delete and could not, each with its reason: the sync did not end well,
    // and the next one tries again.
    QStringList notDone;
    QString error;                   // why the last sync did not end; empty when it did
    bool awaitsConfirmation = false; // it would delete many alerts: the user is asked first
    QUrl calendar;                   // the calendar it kept in step with

    // Whether everything that was to go through went through.
    bool complete() const { return error.isEmpty() && notDone.isEmpty(); }

    // "3 envoyée(s), 2 reçue(s), 1 supprimée(s), 0 laissée(s) de côté, 0 conflit(s)": the result in one line.
    QString summary() const;
    // The result for a person, line by line: the summary, the calendar, each entry left out and each change
    // that did not go through, with its reason.
    QStringList report() const;

    QJsonObject toJson() const;
    static SyncResult fromJson(const QJsonObject& object);

    bool operator==(const SyncResult&) const = default;
};

// A profile's sync with a calendar: what the user set (the calendar's address and the user name; the
// password is in the desktop's secret store) and what the last syncs left (the calendar found, its sync
// token, the alerts in step and their entries). It lives beside the profile, in the file named
// pathFor(profile), written through the crash-safe write: after the profile, before the first request
// that may change the server, and after each batch of them, so that a sync cut short anywhere leaves a
// state that knows every entry the server may have taken. Whatever differs between the profile and the
// alerts listed here is a change made since, so a machine offline keeps its changes until the server is
// back. The state belongs to one machine: a state file brought over from another (a folder synchronised
// between machines) keeps only the address, the user name and the versions set aside.
struct SyncState {
    QString address;    // as the user gave it: a calendar, or a server to look in
    QString user;       // empty: the server asks for no password
    QUrl calendar;      // the calendar collection found; empty until the first sync
    QString authScheme; // "Basic" once the server asked for it: given with the first request next time
    QString syncToken;
    QString ctag;
    QList<SyncedAlert> alerts;
    QList<LeftOutEntry> leftOut;
    QList<KeptVersion> kept;
    SyncResult last;
    int failuresInARow = 0;
    QDateTime retryAt; // no automatic sync before this moment (a server that asked to wait, or is away)
    // The last refusal would come again whatever the wait (a wrong address or password, no calendar): no
    // automatic sync until the user changes something or asks for one.
    bool waitsForTheUser = false;
    // The digest (profileDigest) of the profile that the last sync found in step with these alerts, the
    // calendar unchanged since its token: while the profile and the calendar stay so, a sync has nothing
    // to do and need not read the entries. Empty when no sync settled it.
    QByteArray settledProfile;
    // The digest of a profile's header and records, the same in every process.
    static QByteArray profileDigest(QByteArrayView profileRecords);

    // The state's file for a profile.
    static QString pathFor(const QString& profilePath);
    // Why a profile without a state does not sync, and what to do.
    static Refusal notLinked();
    // The profile's state; nothing when the profile is not kept in step with a calendar.
    // What a reading holds: everything, or only the account, the token, the timing of the next sync and the
    // last result, without the entries (what the program in the tray and a sync with nothing to do need,
    // however large the calendar). The file's first line holds all but the entries, so that such a
    // reading reads that line alone.
    enum class Reading { Whole, WithoutEntries };
    static Refusable<std::optional<SyncState>> load(FileSystem& files, const QString& profilePath,
                                                    Reading reading = Reading::Whole);
    Done save(FileSystem& files, const QString& profilePath) const;
    // The text save() writes: two lines of JSON, all but the entries, then the entries.
    QByteArray toJson() const;
    // Reads the entries (alerts and left out) into a state read without them.
    Done readEntries(FileSystem& files, const QString& profilePath);
    // Stops keeping the profile in step: the state's file goes.
    static Done forget(FileSystem& files, const QString& profilePath);

    // What was found and synced goes; what the user set stays.
    void restart();

    bool operator==(const SyncState&) const = default;
};
