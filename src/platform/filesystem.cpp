#include "platform/filesystem.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QString systemErrorText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString lockBusyText() {
    return QStringLiteral("un autre programme le modifie en ce moment");
}

QString notAnOrdinaryFileText() {
    return QStringLiteral("Ce n'est pas un fichier ordinaire");
}

namespace {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

// Every data file lies in a folder the program knows. A relative path means that none is known (a user
// without a home folder): writing there would put the file wherever the program was started, perhaps
// at the root of the file system, so such a write is refused as if the folder did not exist.
Done refusedUnlessAbsolute(const QString& path) {
    if (path.startsWith(QLatin1Char('/')))
        return {};
    return fileRefusal(systemErrorText(ENOENT));
}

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

// A link is written through: the file it leads to is replaced and the link stays, as the user who made
// it (a profile kept in a synchronised folder, say) expects. A link that leads nowhere is replaced.
QByteArray throughLinks(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return path;
    QByteArray target(resolved);
    ::free(resolved);
    return target;
}

// The names of temporary copies. The program's own: a prefix that no other program uses, then the six
// letters and digits that mkostemp puts in place of "XXXXXX".
constexpr char temporaryPrefix[] = ".ilvane-tmp-";
constexpr qsizetype randomLength = 6;

bool isRandomCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isOwnTemporary(const QByteArray& name) {
    const QByteArray prefix(temporaryPrefix);
    return name.size() == prefix.size() + randomLength && name.startsWith(prefix) &&
           std::all_of(name.cbegin() + prefix.size(), name.cend(), isRandomCharacter);
}

// Earlier versions' copy of the data file `target`: "." + target + "." + six random characters. Backups
// and other programs' files can look the same ("a.dvk.backup"), so the six characters must hold a digit,
// a capital and a small letter, which a word seldom does and most random draws do.
std::optional<QByteArray> earlierTemporaryTarget(const QByteArray& name) {
    const qsizetype dot = name.size() - randomLength - 1;
    if (dot < 2 || !name.startsWith('.') || name[dot] != '.')
        return std::nullopt;
    const QByteArray random = name.mid(dot + 1);
    const auto has = [&](auto test) {
        return std::any_of(random.cbegin(), random.cend(), test);
    };
    if (!std::all_of(random.cbegin(), random.cend(), isRandomCharacter) ||
        !has([](char c) { return c >= '0' && c <= '9'; }) ||
        !has([](char c) { return c >= 'A' && c <= 'Z'; }) ||
        !has([](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    return name.mid(1, dot - 1);
}

bool isOrdinaryFile(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Removes an ordinary file unless a write in progress holds it locked.
bool removeUnlessHeld(const QByteArray& path) {
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    return ::unlink(path.constData()) == 0;
}

} // namespace

Done LinuxFileSystem::writeAtomically(const QString& path, const QByteArray& data) {
    if (Done absolute = refusedUnlessAbsolute(path); absolute.refused())
        return absolute;
    const QByteArray target = throughLinks(nativePath(path));
    struct stat existing {};
    const bool hadFile = ::stat(target.constData(), &existing) == 0;
    if (hadFile && S_ISDIR(existing.st_mode))
        return fileRefusal(systemErrorText(EISDIR));
    const mode_t mode = hadFile ? (existing.st_mode & 07777) : 0644;

    // The new content goes to a hidden file beside the target, so that the rename stays on one file system.
    // Its name says whose it is, so that a copy left by a crash can be removed at the next start.
    QByteArray temporary = target.left(target.lastIndexOf('/') + 1) + temporaryPrefix;
    temporary.append(randomLength, 'X');

    auto fail = [&](int err, bool removeTemporary) -> Done {
        if (removeTemporary)
            ::unlink(temporary.constData());
        return fileRefusal(systemErrorText(err));
    };

    if (int err = injectedFailure(WriteStep::CreateTemporary))
        return fail(err, false);
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return fail(errno, false);
    ::fchmod(fd.get(), mode);
    // Locked until it has been renamed: the removal of leftover copies passes over a write in progress.
    // The lock lasts as long as a descriptor of the file is open; `held` keeps one past the close below.
    ::flock(fd.get(), LOCK_EX | LOCK_NB);
    const Descriptor held(::dup(fd.get()));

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
    return {};
}

QStringList LinuxFileSystem::removeLeftoverTemporaries(const QString& folder,
                                                       const DataFileNames& dataFiles) {
    const QByteArray native = nativePath(folder);
    std::vector<QByteArray> names;
    if (DIR* listing = ::opendir(native.constData())) {
        while (const dirent* entry = ::readdir(listing))
            names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    const QByteArray base = native.endsWith('/') ? native : native + '/';
    QStringList removed;
    for (const QByteArray& name : names) {
        bool leftover = isOwnTemporary(name);
        if (!leftover) {
            const auto target = earlierTemporaryTarget(name);
            leftover = target && dataFiles(QFile::decodeName(*target)) && isOrdinaryFile(base + *target);
        }
        if (leftover && removeUnlessHeld(base + name))
            removed.append(QFile::decodeName(name));
    }
    return removed;
}

namespace {

// Reads at most `limit` bytes of an ordinary file; with `refuseLarger`, a file holding more is refused.
Refusable<QByteArray> readOrdinaryFile(const QString& path, qint64 limit, bool refuseLarger) {
    // Not blocking: opening a named pipe would otherwise wait for a writer. Ordinary files ignore it.
    Descriptor fd(::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return fileRefusal(systemErrorText(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return fileRefusal(systemErrorText(errno));
    if (S_ISDIR(info.st_mode))
        return fileRefusal(systemErrorText(EISDIR));
    if (!S_ISREG(info.st_mode))
        return fileRefusal(notAnOrdinaryFileText());
    if (refuseLarger && info.st_size > limit)
        return fileRefusal(systemErrorText(EFBIG));

    // One read, taken again when a signal cut it short: the bytes read, 0 at the end, -1 on an error.
    const auto readSome = [&fd](char* into, qint64 wanted) {
        ssize_t n = 0;
        do
            n = ::read(fd.get(), into, static_cast<size_t>(wanted));
        while (n < 0 && errno == EINTR);
        return n;
    };
    // Read straight into the room the file's size asks for (a profile is up to 10 MB); then, should the
    // file have grown meanwhile, on through a buffer. The first read there finds the end.
    QByteArray data(static_cast<qsizetype>(std::min<qint64>(info.st_size, limit)), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < data.size()) {
        const ssize_t n = readSome(data.data() + filled, data.size() - filled);
        if (n < 0)
            return fileRefusal(systemErrorText(errno));
        if (n == 0) {
            data.truncate(filled);
            return data;
        }
        filled += n;
    }
    char buffer[65536];
    while (data.size() < limit) {
        const ssize_t n = readSome(buffer, std::min<qint64>(qint64(sizeof buffer), limit - data.size()));
        if (n < 0)
            return fileRefusal(systemErrorText(errno));
        if (n == 0)
            return data;
        data.append(buffer, n);
    }
    // Grown beyond its size while it was read.
    if (refuseLarger) {
        char probe = 0;
        if (::read(fd.get(), &probe, 1) > 0)
            return fileRefusal(systemErrorText(EFBIG));
    }
    return data;
}

} // namespace

Refusable<QByteArray> LinuxFileSystem::readAll(const QString& path) const {
    return readOrdinaryFile(path, MaxReadBytes, true);
}

Refusable<QByteArray> LinuxFileSystem::readStart(const QString& path, qint64 bytes) const {
    return readOrdinaryFile(path, std::max<qint64>(bytes, 0), false);
}

Done LinuxFileSystem::createIfMissing(const QString& path) {
    if (Done absolute = refusedUnlessAbsolute(path); absolute.refused())
        return absolute;
    const QByteArray native = nativePath(path);
    // Not blocking, as a named pipe put there meanwhile would block the opening.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return fileRefusal(systemErrorText(errno));
    ::close(fd);
    return {};
}

bool LinuxFileSystem::exists(const QString& path) const {
    struct stat info {};
    if (::stat(nativePath(path).constData(), &info) == 0)
        return true;
    // Only what the system reports absent is missing. A path that cannot be looked at (a link to itself,
    // a folder on the way that may not be searched) is there: reading it says what is wrong, and nothing
    // is created in its place.
    return errno != ENOENT && errno != ENOTDIR;
}

bool LinuxFileSystem::knownToExist(const QString& path) const {
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0;
}

bool LinuxFileSystem::isFile(const QString& path) const {
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

Done LinuxFileSystem::remove(const QString& path) {
    if (Done absolute = refusedUnlessAbsolute(path); absolute.refused())
        return absolute;
    if (::unlink(nativePath(path).constData()) != 0)
        return fileRefusal(systemErrorText(errno));
    return {};
}

Done LinuxFileSystem::rename(const QString& from, const QString& to) {
    if (Done absolute = refusedUnlessAbsolute(to); absolute.refused())
        return absolute;
    if (::rename(nativePath(from).constData(), nativePath(to).constData()) != 0)
        return fileRefusal(systemErrorText(errno));
    return {};
}

// --- The writers' lock of a folder ---

namespace {

// The folders whose lock this program holds: a second request from the program itself could wait for
// ever, since the first holder cannot go on while the second one waits on the same thread.
QSet<QByteArray>& heldByThisProgram() {
    static QSet<QByteArray> held;
    return held;
}

constexpr int LockWaitStepMs = 20;

} // namespace

WriterLock::WriterLock(int descriptor, QByteArray folderKey)
    : descriptor_(descriptor), folderKey_(std::move(folderKey)) {}

WriterLock::~WriterLock() {
    release();
}

WriterLock::WriterLock(WriterLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), folderKey_(std::move(other.folderKey_)) {}

WriterLock& WriterLock::operator=(WriterLock&& other) noexcept {
    if (this != &other) {
        release();
        descriptor_ = std::exchange(other.descriptor_, -1);
        folderKey_ = std::move(other.folderKey_);
    }
    return *this;
}

void WriterLock::release() {
    if (descriptor_ < 0)
        return;
    heldByThisProgram().remove(folderKey_);
    // Closing the last descriptor of the folder's open file gives the lock back.
    ::close(std::exchange(descriptor_, -1));
}

Refusable<WriterLock> LinuxFileSystem::lockWriters(const QString& path) {
    if (Done absolute = refusedUnlessAbsolute(path); absolute.refused())
        return absolute.refusal();
    const QByteArray target = throughLinks(nativePath(path));
    const QByteArray folder = target.left(std::max<qsizetype>(target.lastIndexOf('/'), 1));
    Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return fileRefusal(systemErrorText(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return fileRefusal(systemErrorText(errno));
    const QByteArray key =
        QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino));
    if (heldByThisProgram().contains(key))
        return Refusal{lockBusyText(), Refusal::Cause::Busy};
    for (int waited = 0;; waited += LockWaitStepMs) {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return fileRefusal(systemErrorText(errno));
        if (waited >= writerLockWaitMs)
            return Refusal{lockBusyText(), Refusal::Cause::Busy};
        ::usleep(LockWaitStepMs * 1000);
    }
    heldByThisProgram().insert(key);
    return WriterLock(fd.release(), key);
}
