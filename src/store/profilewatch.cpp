/*
 * Watches a profile file and its folder, emitting touched on a change to either and watching them
 * again each time. setPath swaps the watched paths and resets the last stamp. changedSinceLastLook
 * compares a fresh stat stamp with the one taken by its previous call.
 */
#include "store/profilewatch.h"

#include <QFileInfo>

#include <sys/stat.h>

ProfileWatch::ProfileWatch(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        rewatch(); // a renamed-over file is a new file: watch it again
        emit touched();
    });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        // A file that was removed or replaced leaves the watcher's list, so it is added again
        // here.
        rewatch();
        emit touched();
    });
}

void ProfileWatch::setPath(const QString& path) {
    if (path == path_)
        return;
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    path_ = path;
    seen_ = Stamp();
    rewatch();
}

void ProfileWatch::rewatch() {
    if (path_.isEmpty())
        return;
    const QString folder = QFileInfo(path_).absolutePath();
    // The folder is watched so that a file replaced by a rename, or created after being missing,
    // is noticed. Each path is added only when it exists.
    if (!watcher_.directories().contains(folder) && QFileInfo(folder).isDir())
        watcher_.addPath(folder);
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_))
        watcher_.addPath(path_);
}

ProfileWatch::Stamp ProfileWatch::look(const QString& path) {
    Stamp stamp;
    stamp.valid = true;
    struct stat info {};
    // A failed stat still gives a valid stamp, marked as not existing, so a deletion counts as a
    // change.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

bool ProfileWatch::changedSinceLastLook() {
    const Stamp now = look(path_);
    const bool changed = !seen_.valid || !(now == seen_);
    seen_ = now;
    return changed;
}
