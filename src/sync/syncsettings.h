#pragma once

#include "platform/refusable.h"

#include <QString>

#include <functional>

class FileSystem;
class SecretStore;

// What the user sets for a profile's sync, from the window or the command line: the calendar's address (a
// calendar, or a server to find it on), a user name, and its password, which goes to the desktop's secret
// store and nowhere else.
namespace SyncSettings {

using Answer = std::function<void(const Done&)>;

// Why the address cannot be a calendar's, in French; done when it can (https, or plain http to this
// computer only, no password inside it).
Done checkAddress(const QString& address);

// Keeps the profile in step with this calendar from now on. With a user name, the password is kept in the
// secret store first (none given: the one kept before stays, when there is one); without a secret store
// the user name is refused and nothing changes. Another address or user name starts the sync afresh
// (nothing is lost: the next sync matches alerts and entries by their records).
void set(FileSystem& files, SecretStore& secrets, const QString& profilePath, const QString& address,
         const QString& user, const QString& password, Answer answer);

// The profile is no longer kept in step: its sync state and the password kept for it go. Its alerts stay.
void stop(FileSystem& files, SecretStore& secrets, const QString& profilePath, Answer answer);

} // namespace SyncSettings
