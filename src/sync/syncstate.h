#pragma once

#include "platform/filesystem.h"
#include "platform/refusable.h"
#include "store/alertrecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One alert kept in step with one entry of the calendar: where the entry is, the version the server had
// and the record both sides held at the last sync. Records have no ids: a profile's alerts are matched to
// these by their bytes.
struct SyncedAlert {
    QString uid;
    QUrl href;
    QString etag;
    AlertRecord record;
    std::optional<qint64> order; // its key (OrderKeys); none for an entry that another program made
    QString stamp;               // when another program made it (CREATED, else DTSTAMP): its place
    int position = 0;            // its place in the profile at the last sync, from 0
    QByteArray text;             // the server's last text of it

    // Where it stands among the synced alerts: by key, those another program made after, by date then UID.
    bool sortsBefore(const SyncedAlert& other) const;
};

// An entry of the calendar that cannot become an alert: left on the server untouched and listed.
struct LeftOutEntry {
    QUrl href;
    QString etag;
    QString label;  // "Événement « Réunion »"
    QString reason; // in French
};

// A local version that a conflict set aside (the server's won): the user can get it back.
struct KeptVersion {
    AlertRecord record;
    QDateTime when;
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
    QString error;        // why the last sync did not end; empty when it did
    bool awaitsConfirmation = false; // it would delete many alerts: the user is asked first

    // "3 envoyée(s), 2 reçue(s), 1 supprimée(s), 0 laissée(s) de côté, 0 conflit(s)": the result in one line.
    QString summary() const;
};

// A profile's sync with a calendar: what the user set (the calendar's address and the user name; the
// password is in the desktop's secret store) and what the last syncs left (the calendar found, its sync
// token, the alerts in step and their entries). It lives beside the profile, in the file named
// pathFor(profile), written through the crash-safe write after the profile. Whatever differs between the
// profile and the alerts listed here is a change made since, so a machine offline keeps its changes until
// the server is back. The state belongs to one machine: a state file brought over from another (a folder
// synchronised between machines) keeps only the address and the user name.
struct SyncState {
    QString address; // as the user gave it: a calendar, or a server to look in
    QString user;    // empty: the server asks for no password
    QUrl calendar;   // the calendar collection found; empty until the first sync
    QString syncToken;
    QString ctag;
    QList<SyncedAlert> alerts;
    QList<LeftOutEntry> leftOut;
    QList<KeptVersion> kept;
    SyncResult last;
    int failuresInARow = 0;
    QDateTime retryAt; // no automatic sync before this moment (a server that asked to wait, or is away)

    // The state's file for a profile.
    static QString pathFor(const QString& profilePath);
    // The profile's state; nothing when the profile is not kept in step with a calendar.
    static Refusable<std::optional<SyncState>> load(FileSystem& files, const QString& profilePath);
    Done save(FileSystem& files, const QString& profilePath) const;
    // Stops keeping the profile in step: the state's file goes.
    static Done forget(FileSystem& files, const QString& profilePath);

    // What was found and synced goes; what the user set stays.
    void restart();
};
