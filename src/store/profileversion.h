#pragma once

#include <QByteArray>
#include <QString>

// What a profile file held when it was read: enough to tell later whether another program (a script, a
// synchronised folder, a text editor) has changed it since. The size and time are a quick look; the digest
// of the bytes a reader uses settles it, since a change within the same second keeps size and time.
struct ProfileVersion {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    QByteArray digest;

    // The version of the file at `path` whose used bytes are `data`.
    static ProfileVersion of(const QString& path, const QByteArray& data);
    // A file that is not there.
    static ProfileVersion missing() { return {}; }

    bool operator==(const ProfileVersion&) const = default;
};
