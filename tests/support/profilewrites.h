/*
 * Writes a test's profile as the program does. Each function first takes the profile's lock
 * through ProfileLock::take and returns its refusal unchanged. Otherwise, while that lock is held,
 * it rewrites the profile from rows or creates it empty. The ProfileFile overloads reuse that
 * profile's file system and path.
 */
#pragma once

#include "platform/filesystem.h"
#include "store/profilefile.h"
#include "store/profilelock.h"

// A test's profile written as the program writes one: under the profile's lock.
namespace ProfileWrites {

inline Done rows(FileSystem& files, const QString& path, const QList<AlertRow>& rows) {
    const Refusable<ProfileLock> held = ProfileLock::take(files, path);
    if (held.refused())
        return held.refusal();
    return ProfileFile(files, path).RewriteProfileFromList(*held, rows);
}

inline Done empty(FileSystem& files, const QString& path) {
    const Refusable<ProfileLock> held = ProfileLock::take(files, path);
    if (held.refused())
        return held.refusal();
    return ProfileFile(files, path).CreateEmptyProfile(*held);
}

inline Done rows(const ProfileFile& profile, const QList<AlertRow>& list) {
    return rows(profile.files(), profile.path(), list);
}

inline Done empty(const ProfileFile& profile) {
    return empty(profile.files(), profile.path());
}

} // namespace ProfileWrites
