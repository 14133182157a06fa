#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// Watches the active profile file for changes by this program or another one. The folder is watched
// as well as the file, since a rewrite renames a new file over the old one. Whether the content may have
// changed is decided by a cheap look at the file's identity, size and times, so that the file is decoded
// only when it did.
class ProfileWatch final : public QObject {
    Q_OBJECT
public:
    explicit ProfileWatch(QObject* parent = nullptr);

    const QString& path() const { return path_; }
    // Follows another file; the next look reports it as changed.
    void setPath(const QString& path);

    // Whether the file differs from the last look (the first look always does); remembers what it saw.
    bool changedSinceLastLook();
    // The next look reports a change, whatever the file looks like.
    void forget() { seen_ = Stamp(); }

signals:
    // Something happened to the file or in its folder.
    void touched();

private:
    struct Stamp {
        bool valid = false;
        bool exists = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedNs = 0, changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp look(const QString& path);
    void rewatch();

    QFileSystemWatcher watcher_;
    QString path_;
    Stamp seen_;
};
