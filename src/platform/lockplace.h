#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where the lock that keeps one program per user lives: a folder that only this user can write, so that
// no other user can take the lock first and keep the program from starting. Shared folders such as /tmp
// are never used.
namespace LockPlace {

// What the choice needs to know of a folder. A symbolic link is not a folder here: it could be pointed
// elsewhere once it has been looked at.
struct Folder {
    QString path;
    bool isFolder = false;
    uint owner = 0;
    uint permissions = 0; // the mode's permission bits, 0777 at most
};

// Looks the folder up without following a final symbolic link.
Folder inspect(const QString& path);

// The user's runtime folder as the desktop session names it (XDG_RUNTIME_DIR), then the one the login
// manager makes for every logged-in user: a copy started from cron or "su", without the variable, finds
// the same folder as the desktop's copy.
QStringList runtimeFolders(uint user);

// The first runtime folder that belongs to the user with the mode 0700; else the first home folder (the
// program's folder, then the user's home) that belongs to the user and that no one else may write in.
// Empty when none is fit.
QString choose(const QList<Folder>& runtime, const QList<Folder>& home, uint user);

// The choice for this user and this program's folder (its canonical path).
QString forUser(uint user, const QString& programFolder);

} // namespace LockPlace
