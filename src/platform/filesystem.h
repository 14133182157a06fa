#pragma once

#include "platform/refusable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// A file operation that the system refused, with its description of why.
inline Refusal fileRefusal(QString reason) {
    return {std::move(reason), Refusal::Cause::File};
}

// A writer's hold on the lock of a folder of data files (FileSystem::lockWriters). Released when it ends.
class WriterLock {
public:
    WriterLock() = default;
    ~WriterLock();
    WriterLock(WriterLock&& other) noexcept;
    WriterLock& operator=(WriterLock&& other) noexcept;
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    bool held() const { return descriptor_ >= 0; }

private:
    friend class LinuxFileSystem;
    WriterLock(int descriptor, QByteArray folderKey);
    void release();

    int descriptor_ = -1;
    QByteArray folderKey_; // the folder's device and inode, as this process lists the locks it holds
};

// The file operations of the program's data files (profiles, settings, the autostart entry). Every write
// of a data file goes through writeAtomically, which never leaves a half-written file behind. Data files
// have absolute paths: a write, creation, deletion or renaming given a relative one is refused.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Replaces the file's content as one step: the data goes to a new hidden file in the same folder (a
    // temporary copy, named ".ilvane-tmp-" and six random letters and digits), is flushed to disk and
    // renamed over the old one. When refused, the old file is untouched. A symbolic link is written through:
    // the file it leads to is replaced, the link stays.
    virtual Done writeAtomically(const QString& path, const QByteArray& data) = 0;

    // Which names in a folder are data files of the program ("*.dvk" among the profiles, say).
    using DataFileNames = std::function<bool(const QString& name)>;
    // Removes the temporary copies that writes cut short by a crash left in the folder, and nothing else:
    // an ordinary file whose name is exactly that of a temporary copy and that no write in progress
    // holds. Earlier versions named the copy "." + the data file's name + "." + six random characters,
    // which other programs' names can resemble: such a name counts only when the data file beside it
    // exists and is one of `dataFiles`, and its six characters mix digits, capitals and small letters as
    // random ones mostly do. Returns the names removed.
    virtual QStringList removeLeftoverTemporaries(const QString& folder, const DataFileNames& dataFiles) = 0;

    // No data file of the program comes near this size; a larger file is refused rather than loaded.
    static constexpr qint64 MaxReadBytes = 64 * 1024 * 1024;

    // The whole content of an ordinary file, or the system's reason why it could not be read. Anything
    // else (a folder, a named pipe, a device) is refused at once, since reading it could block the
    // program or never end; so is a file larger than MaxReadBytes ("File too large").
    virtual Refusable<QByteArray> readAll(const QString& path) const = 0;
    // The first bytes of an ordinary file, at most `bytes` of them, however large the file is.
    virtual Refusable<QByteArray> readStart(const QString& path, qint64 bytes) const = 0;

    // Creates an empty file when none exists (an existing one is left alone).
    virtual Done createIfMissing(const QString& path) = 0;

    // Whether anything is at the path, unless the system says nothing is.
    virtual bool exists(const QString& path) const = 0;
    // Whether the system shows something at the path; false also when it cannot tell (a name too long
    // for the file system, a folder on the way that may not be searched), where making a file says why.
    virtual bool knownToExist(const QString& path) const = 0;
    virtual bool isFile(const QString& path) const = 0;
    virtual Done remove(const QString& path) = 0;
    virtual Done rename(const QString& from, const QString& to) = 0;

    // Takes the lock of the folder that holds the data file at `path` (the folder of the file a symbolic
    // link leads to), the one lock that every read-change-write of a data file there holds, whichever
    // program makes it. The lock is the system's advisory lock on the folder itself, so that nothing is
    // left behind in it, and it goes with the holder when the holder ends, however it ends. When another
    // writer holds it, waits a few seconds for it; refused with lockBusyText() when it stays taken, and at
    // once when this program holds it already (a window's change waiting on a dialog, say), which waiting
    // could never end.
    virtual Refusable<WriterLock> lockWriters(const QString& path) = 0;
};

// The Linux file operations, on POSIX calls.
class LinuxFileSystem : public FileSystem {
public:
    Done writeAtomically(const QString& path, const QByteArray& data) override;
    QStringList removeLeftoverTemporaries(const QString& folder, const DataFileNames& dataFiles) override;
    Refusable<QByteArray> readAll(const QString& path) const override;
    Refusable<QByteArray> readStart(const QString& path, qint64 bytes) const override;
    Done createIfMissing(const QString& path) override;
    bool exists(const QString& path) const override;
    bool knownToExist(const QString& path) const override;
    bool isFile(const QString& path) const override;
    Done remove(const QString& path) override;
    Done rename(const QString& from, const QString& to) override;
    Refusable<WriterLock> lockWriters(const QString& path) override;

    // How long lockWriters waits for another writer to finish.
    int writerLockWaitMs = 5000;

    // The steps of an atomic write, in order.
    enum class WriteStep { CreateTemporary, Write, Flush, Close, Replace };

protected:
    // The error number with which a step is to fail instead of running (0: run it). The production code
    // never fails a step; the tests' file system does, to check that every failure leaves the old file.
    virtual int injectedFailure(WriteStep) const { return 0; }
};

// The system's description of an error number, as the messages show it.
QString systemErrorText(int errorNumber);

// Why a writer did not get the lock of a folder: another one kept it.
QString lockBusyText();

// The description of a path that names neither a file nor a folder (a named pipe, a device, a socket).
QString notAnOrdinaryFileText();
