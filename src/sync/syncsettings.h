#pragma once

#include "platform/refusable.h"
#include "store/alertrecord.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class FileSystem;
class SecretStore;

// What the user sets for a profile's sync, from the window or the command line: the calendar's address (a
// calendar, or a server to find it on), a user name, and its password, which goes to the desktop's secret
// store and nowhere else.
namespace SyncSettings {

using Answer = std::function<void(const Done&)>;

// Where a profile's sync state is, and the folder of the sync's lock (SyncLock): every change of the state
// here takes that lock, as the sync does.
struct Place {
    FileSystem& files;
    QString profilePath;
    QString lockFolder;
};

// The account a password is kept under in the secret store.
QString accountOf(const QString& user, const QString& address);

// Keeps the profile in step with this calendar from now on: the address (a calendar, or a server to look in),
// and `calendar`, the calendar found there, when it was looked for. With a user name, the password is kept
// in the secret store first (none given: the one kept before stays, when there is one); without a secret
// store the user name is refused and nothing changes. Another address or user name starts the sync afresh
// (nothing is lost: the next sync matches alerts and entries by their records).
void set(const Place& place, SecretStore& secrets, const QString& address, const QString& user,
         const QString& password, const QUrl& calendar, Answer answer);

// The profile is no longer kept in step: its sync state and the password kept for it go. Its alerts stay.
void stop(const Place& place, SecretStore& secrets, Answer answer);

} // namespace SyncSettings
