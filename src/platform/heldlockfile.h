#pragma once

#include "platform/refusable.h"

#include <QString>

// An exclusive hold on a lock file, for work that one program at a time may do but that is too long to
// keep a profile's writers waiting (a sync with a calendar server, say). The system's advisory lock goes
// with its holder however it ends; the file itself, empty, stays.
class HeldLockFile {
public:
    // Holds the lock of the file at `path`, made when missing; refused at once, as temporary, when another
    // holder has it.
    static Refusable<HeldLockFile> hold(const QString& path);

    HeldLockFile(HeldLockFile&& other) noexcept;
    HeldLockFile& operator=(HeldLockFile&& other) noexcept;
    HeldLockFile(const HeldLockFile&) = delete;
    HeldLockFile& operator=(const HeldLockFile&) = delete;
    ~HeldLockFile();

private:
    explicit HeldLockFile(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};
