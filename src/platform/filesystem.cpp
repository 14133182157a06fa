#include "platform/filesystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString systemErrorText(int errorNumber) { return QString::fromLocal8Bit(std::strerror(errorNumber)); }

namespace {

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// Closes a descriptor when it goes out of scope, unless released.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void syncFolderOf(const QByteArray& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileError LinuxFileSystem::writeAtomically(const QString& path, const QByteArray& data) {
    const QByteArray target = nativePath(path);
    struct stat existing {};
    const bool hadFile = ::stat(target.constData(), &existing) == 0;
    if (hadFile && S_ISDIR(existing.st_mode))
        return systemErrorText(EISDIR);
    const mode_t mode = hadFile ? (existing.st_mode & 07777) : 0644;

    // The new content goes to a hidden file beside the target, so that the rename stays on one file system.
    QByteArray temporary = target;
    const qsizetype slash = temporary.lastIndexOf('/');
    temporary.insert(slash + 1, '.');
    temporary.append(".XXXXXX");

    auto fail = [&](int err, bool removeTemporary) -> FileError {
        if (removeTemporary)
            ::unlink(temporary.constData());
        return systemErrorText(err);
    };

    if (int err = injectedFailure(WriteStep::CreateTemporary))
        return fail(err, false);
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return fail(errno, false);
    ::fchmod(fd.get(), mode);

    if (int err = injectedFailure(WriteStep::Write))
        return fail(err, true);
    if (!writeAll(fd.get(), data))
        return fail(errno, true);

    if (int err = injectedFailure(WriteStep::Flush))
        return fail(err, true);
    if (::fsync(fd.get()) != 0)
        return fail(errno, true);

    if (int err = injectedFailure(WriteStep::Close))
        return fail(err, true);
    if (::close(fd.release()) != 0)
        return fail(errno, true);

    if (int err = injectedFailure(WriteStep::Replace))
        return fail(err, true);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(errno, true);

    syncFolderOf(target);
    return std::nullopt;
}

FileSystem::ReadResult LinuxFileSystem::readAll(const QString& path) const {
    const QByteArray native = nativePath(path);
    Descriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return {{}, systemErrorText(errno)};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return {{}, systemErrorText(errno)};
    if (S_ISDIR(info.st_mode))
        return {{}, systemErrorText(EISDIR)};

    QByteArray data;
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        data.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {{}, systemErrorText(errno)};
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    return {data, std::nullopt};
}

FileError LinuxFileSystem::createIfMissing(const QString& path) {
    const QByteArray native = nativePath(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemErrorText(errno);
    ::close(fd);
    return std::nullopt;
}

bool LinuxFileSystem::exists(const QString& path) const {
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0;
}

bool LinuxFileSystem::isFile(const QString& path) const {
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

FileError LinuxFileSystem::remove(const QString& path) {
    if (::unlink(nativePath(path).constData()) != 0)
        return systemErrorText(errno);
    return std::nullopt;
}

FileError LinuxFileSystem::rename(const QString& from, const QString& to) {
    if (::rename(nativePath(from).constData(), nativePath(to).constData()) != 0)
        return systemErrorText(errno);
    return std::nullopt;
}
