#pragma once

#include "platform/filesystem.h"
#include "store/alertrecord.h"
#include "store/alertrow.h"
#include "store/profilelock.h"
#include "store/profileversion.h"

#include <QList>
#include <QString>

#include <array>

// The count a profile's header announces.
struct AlertCount {
    bool headerEmpty = true; // the header's first character code is below 1 (an empty file): no alerts
    int count = 0;           // 0 to 32767
    // The header announces more alerts than the format can hold: the file reads as empty and must never be
    // rewritten, since a rewrite would put a small count over it and lose every alert behind it.
    bool tooMany = false;
};

// What a reader of a profile file finds.
struct ProfileContents {
    AlertCount header;
    QList<AlertRecord> records; // records 2 to count + 1, in file order
    ProfileVersion version;     // what was read

    // The file may be rewritten from a list: its count is one the format holds.
    bool rewritable() const { return !header.tooMany; }
};

// A profile file's bytes as a reader uses them, with the count its header announces: the records stay
// bytes until one is needed, so that a large profile is never held as 32767 decoded records at once.
struct ProfileBytes {
    AlertCount header;
    QByteArray data;        // at most ProfileFile::MaxUsedBytes
    ProfileVersion version; // when it was asked for

    // The bytes of a file, their count read from the header.
    static ProfileBytes of(QByteArray data);
    // The number of alerts: the header's count, none when the header is empty.
    int count() const { return header.headerEmpty ? 0 : header.count; }
    // Where the alert numbered from 0 starts in the file; its bytes may lie partly or wholly beyond `data`.
    static qsizetype offsetOf(int alert) { return qsizetype(alert + 1) * AlertRecord::Size; }
    // The alert numbered from 0 (below count()); bytes beyond the end of the file read as zero bytes.
    AlertRecord record(int alert) const;
    // Its bytes, those beyond the end of the file zero bytes.
    std::array<char, AlertRecord::Size> recordBytes(int alert) const;
    // The same bytes where they lie when the file holds all of them, else recordBytes(alert) copied into
    // `spare`: reading every record of a large profile copies none.
    const char* recordAt(int alert, std::array<char, AlertRecord::Size>& spare) const;
    bool rewritable() const { return !header.tooMany; }
};

// A profile file: 314-byte records numbered from 1. Record 1 is the header, whose date field holds the
// number of alerts; records 2 to count + 1 are the alerts; bytes after them are ignored. A record that
// lies wholly or partly beyond the end of the file reads as zero bytes.
//
// The file is never held open: every operation opens it, works and closes it.
class ProfileFile {
public:
    static constexpr int MaxAlerts = 32767; // the count is a 16-bit signed number
    // The most a reader can use: the header and MaxAlerts records. Whatever lies beyond is never read,
    // so a file of any size reads in bounded time and memory.
    static constexpr qint64 MaxUsedBytes = qint64(MaxAlerts + 1) * AlertRecord::Size;

    ProfileFile(FileSystem& files, QString path);

    const QString& path() const { return path_; }
    FileSystem& files() const { return files_; }

    // Reads the count and the records, or the system's reason why the file could not be read. A missing
    // file is created empty first, as every reader's open does. Only ordinary files are read: a folder, a
    // pipe or a device in its place is refused.
    Refusable<ProfileContents> read() const;
    // The same, but a missing file stays missing: it reads as no alerts, with a missing version.
    Refusable<ProfileContents> readIfPresent() const;
    // The count and the records of a profile file's bytes.
    static ProfileContents decode(const QByteArray& data);
    // The bytes and the count, as read() finds them, the records left undecoded. The version is taken
    // only when asked for: its digest costs a look at every byte.
    enum class Version { Skip, Take };
    Refusable<ProfileBytes> readBytes(Version version = Version::Skip) const;
    // The same, but a missing file stays missing: it reads as no alerts, with a missing version.
    Refusable<ProfileBytes> readBytesIfPresent(Version version = Version::Skip) const;

    // Writes the rows back: a header counting them, then one record per row in order. The bytes that the
    // old file held after the new records stay as they were, so a shorter list leaves the old tail in
    // place. The file is replaced as a whole: on any failure it keeps its old content. More than MaxAlerts
    // rows are refused, and so is an old file that cannot be read whole (its tail would be lost) or whose
    // header counts more alerts than the format holds (they would be lost).
    // When given, `written` receives the version of the file as written, so that a caller that follows the
    // file need not read it back. The caller holds the profile's lock from before it read what it changes.
    Done RewriteProfileFromList(const ProfileLock& held, const QList<AlertRow>& rows,
                                ProfileVersion* written = nullptr) const;

    // Creates or replaces the file with the single text line "0": the three bytes 30 0D 0A.
    Done CreateEmptyProfile(const ProfileLock& held) const;

    // The count of a header's date field: a first character code below 1 means no alerts; otherwise the
    // number at the beginning of the text (blanks ignored; reading stops at the first character that
    // cannot continue a decimal number), rounded to an integer; no number gives 0, and a number outside
    // 0 to 32767 reads as 0 (one above it is marked tooMany).
    static AlertCount ReadAlertCount(const QString& headerDateField);

    // What the user is told of a profile that counts more alerts than the format holds: it is left alone.
    static QString tooManyAlertsText(const QString& path);
    // What the user is told of a profile that cannot be read, named as the caller shows it (its name or its
    // path), with the system's reason.
    static QString unreadableText(const QString& profile, const QString& error);
    static Refusal unreadable(const QString& profile, const QString& error) {
        return fileRefusal(unreadableText(profile, error));
    }
    // The same, from the refusal of a reading.
    static Refusal unreadable(const QString& profile, const Refusal& reading) {
        return unreadable(profile, reading.reason);
    }

    // The header record of a file counting `count` alerts.
    static AlertRecord headerRecord(int count);

private:
    FileSystem& files_;
    QString path_;
};
