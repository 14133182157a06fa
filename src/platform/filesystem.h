#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A file operation's outcome: empty on success, else the system's description of the failure.
using FileError = std::optional<QString>;

// The file operations of the program's data files (profiles, settings, the autostart entry). Every write
// of a data file goes through writeAtomically, which never leaves a half-written file behind. Data files
// have absolute paths: a write, creation, deletion or renaming given a relative one is refused.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Replaces the file's content as one step: the data goes to a new hidden file in the same folder (a
    // temporary copy, named ".ilvane-tmp-" and six random letters and digits), is flushed to disk and
    // renamed over the old one. On failure the old file is untouched. A symbolic link is written through:
    // the file it leads to is replaced, the link stays.
    [[nodiscard]] virtual FileError writeAtomically(const QString& path, const QByteArray& data) = 0;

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

    // The whole content of an ordinary file, or the failure's description. Anything else (a folder, a
    // named pipe, a device) is refused at once, since reading it could block the program or never end;
    // so is a file larger than MaxReadBytes ("File too large").
    struct [[nodiscard]] ReadResult {
        QByteArray data;
        FileError error;
    };
    [[nodiscard]] virtual ReadResult readAll(const QString& path) const = 0;
    // The first bytes of an ordinary file, at most `bytes` of them, however large the file is.
    [[nodiscard]] virtual ReadResult readStart(const QString& path, qint64 bytes) const = 0;

    // Creates an empty file when none exists (an existing one is left alone).
    [[nodiscard]] virtual FileError createIfMissing(const QString& path) = 0;

    // Whether anything is at the path, unless the system says nothing is.
    virtual bool exists(const QString& path) const = 0;
    // Whether the system shows something at the path; false also when it cannot tell (a name too long
    // for the file system, a folder on the way that may not be searched), where making a file says why.
    virtual bool knownToExist(const QString& path) const = 0;
    virtual bool isFile(const QString& path) const = 0;
    [[nodiscard]] virtual FileError remove(const QString& path) = 0;
    [[nodiscard]] virtual FileError rename(const QString& from, const QString& to) = 0;
};

// The Linux file operations, on POSIX calls.
class LinuxFileSystem : public FileSystem {
public:
    [[nodiscard]] FileError writeAtomically(const QString& path, const QByteArray& data) override;
    QStringList removeLeftoverTemporaries(const QString& folder, const DataFileNames& dataFiles) override;
    [[nodiscard]] ReadResult readAll(const QString& path) const override;
    [[nodiscard]] ReadResult readStart(const QString& path, qint64 bytes) const override;
    [[nodiscard]] FileError createIfMissing(const QString& path) override;
    bool exists(const QString& path) const override;
    bool knownToExist(const QString& path) const override;
    bool isFile(const QString& path) const override;
    [[nodiscard]] FileError remove(const QString& path) override;
    [[nodiscard]] FileError rename(const QString& from, const QString& to) override;

    // The steps of an atomic write, in order.
    enum class WriteStep { CreateTemporary, Write, Flush, Close, Replace };

protected:
    // The error number with which a step is to fail instead of running (0: run it). The production code
    // never fails a step; the tests' file system does, to check that every failure leaves the old file.
    virtual int injectedFailure(WriteStep) const { return 0; }
};

// The system's description of an error number, as the messages show it.
QString systemErrorText(int errorNumber);

// The description of a path that names neither a file nor a folder (a named pipe, a device, a socket).
QString notAnOrdinaryFileText();
