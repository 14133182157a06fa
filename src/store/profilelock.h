#pragma once

#include "platform/filesystem.h"

#include <QString>

// The one lock of every read-change-write of a profile, whoever makes it: the window's save and deletion,
// the command line, the session bus, a calendar's import, a new profile. The profile itself is replaced by
// a rename at each write, so the lock is held on its folder (FileSystem::lockWriters), which leaves no
// file of its own to travel through a synchronised folder. A writer takes it before it reads the profile
// and keeps it until its rewrite is done; a profile is only ever rewritten under it (ProfileFile asks for
// it).
class ProfileLock {
public:
    // Takes the lock of the profile at `path`, waiting a few seconds for another writer; the refusal says
    // in French that nothing was changed.
    static Refusable<ProfileLock> take(FileSystem& files, const QString& path);

    // The profile the lock was taken for.
    const QString& path() const { return path_; }

private:
    ProfileLock(QString path, WriterLock held) : path_(std::move(path)), held_(std::move(held)) {}

    QString path_;
    WriterLock held_;
};
