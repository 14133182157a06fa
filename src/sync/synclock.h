#pragma once

#include "platform/refusable.h"

#include <QString>

#include <memory>

class QLockFile;

// The one writer of a profile's sync state at a time: a sync, from its first reading of the state to its
// last writing, and every change of what the user set (the calendar's address and user name, the end of the
// syncs, the versions set aside put back), so that a sync that ends never writes an older address, user
// name or list back over a change made meanwhile. The lock is a file in the user's private lock folder
// (LockPlace), named after the profile's path; a lock whose holder ended is taken over.
class SyncLock {
public:
    // How long a change of the settings waits for a sync that holds the lock.
    static constexpr int SettingsWaitMs = 5000;

    enum class For { Sync, Settings };
    // Takes the lock of the profile's sync, waiting up to `waitMs` for its holder; refused (Busy) with the
    // words of any busy writer. Without a lock folder (a test's own), nothing is held and nothing refused.
    static Refusable<SyncLock> take(const QString& lockFolder, const QString& profilePath, For purpose,
                                    int waitMs);

    SyncLock(SyncLock&&) noexcept;
    SyncLock& operator=(SyncLock&&) noexcept;
    ~SyncLock();

private:
    explicit SyncLock(std::unique_ptr<QLockFile> file);
    std::unique_ptr<QLockFile> file_;
};
