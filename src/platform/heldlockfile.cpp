/*
 * Takes an exclusive, non-blocking flock on a file and keeps the open descriptor inside a
 * move-only holder. The lock lasts as long as that descriptor stays open, so destroying the holder
 * or assigning over it closes the descriptor and releases the lock.
 */
#include "platform/heldlockfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

Refusable<HeldLockFile> HeldLockFile::hold(const QString& path) {
    // O_NOFOLLOW refuses a symbolic link at the path. O_CLOEXEC keeps started programs from
    // inheriting the descriptor and with it the lock. Mode 0600 applies only when the file is
    // created.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Refusal{QString::fromLocal8Bit(std::strerror(errno)), Refusal::Cause::File};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved first because close may change it.
        const int error = errno;
        ::close(fd);
        // EWOULDBLOCK means another open descriptor holds the lock, so the refusal is Temporary
        // and may be tried again.
        if (error == EWOULDBLOCK)
            return Refusal{QStringLiteral("un autre programme la tient"), Refusal::Cause::Temporary};
        return Refusal{QString::fromLocal8Bit(std::strerror(error)), Refusal::Cause::File};
    }
    return HeldLockFile(fd);
}

// The moved-from holder is left with -1, so its destructor closes nothing.
HeldLockFile::HeldLockFile(HeldLockFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

HeldLockFile& HeldLockFile::operator=(HeldLockFile&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

HeldLockFile::~HeldLockFile() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}
