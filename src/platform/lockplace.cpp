/*
 * Picks a folder for lock files. runtimeFolders lists XDG_RUNTIME_DIR and then /run/user/<uid>,
 * and inspect lstats each candidate. choose takes the first runtime folder the user owns with mode
 * exactly 0700. Failing that, it takes the program folder or the home that the user owns and that
 * group and others cannot write. It returns empty when no candidate qualifies.
 */
#include "platform/lockplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LockPlace {

namespace {

bool isUsersOwn(const Folder& folder, uint user) {
    return folder.isFolder && folder.owner == user;
}

// The user's home as the password database has it: HOME may name another user's folder (after "su").
QString homeOf(uint user) {
    const passwd* entry = getpwuid(user);
    // canonicalFilePath resolves links and gives an empty path for a home that does not exist.
    return entry && entry->pw_dir ? QFileInfo(QFile::decodeName(entry->pw_dir)).canonicalFilePath()
                                  : QString();
}

} // namespace

Folder inspect(const QString& path) {
    Folder folder{path};
    struct stat facts {};
    // lstat does not follow links, so a link to a folder does not count as a folder. A failed
    // lstat leaves the Folder as first built.
    if (path.isEmpty() || lstat(QFile::encodeName(path).constData(), &facts) != 0)
        return folder;
    folder.isFolder = S_ISDIR(facts.st_mode);
    folder.owner = facts.st_uid;
    // Keeps only the rwx bits, so setuid, setgid and sticky bits do not affect the checks.
    folder.permissions = facts.st_mode & 0777;
    return folder;
}

QStringList runtimeFolders(uint user) {
    QStringList folders;
    const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!named.isEmpty())
        folders << QDir::cleanPath(named);
    // Always added, even when it repeats XDG_RUNTIME_DIR.
    folders << QStringLiteral("/run/user/") + QString::number(user);
    return folders;
}

QString choose(const QList<Folder>& runtime, const QList<Folder>& home, uint user) {
    for (const Folder& folder : runtime)
        if (isUsersOwn(folder, user) && folder.permissions == 0700)
            return folder.path;
    // Mode 0755 passes here but fails the runtime test. Mode 0775 fails here.
    for (const Folder& folder : home)
        if (isUsersOwn(folder, user) && (folder.permissions & (S_IWGRP | S_IWOTH)) == 0)
            return folder.path;
    return {};
}

QString forUser(uint user, const QString& programFolder) {
    QList<Folder> runtime;
    for (const QString& path : runtimeFolders(user))
        runtime << inspect(path);
    // The program folder is tried before the home.
    return choose(runtime, {inspect(programFolder), inspect(homeOf(user))}, user);
}

} // namespace LockPlace
