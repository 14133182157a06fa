/*
 * Takes the writers' lock through FileSystem::lockWriters and keeps it with its path. A refusal is
 * reworded in French with the file's name and the system's reason, and its cause is kept.
 */
#include "store/profilelock.h"

#include <QFileInfo>

Refusable<ProfileLock> ProfileLock::take(FileSystem& files, const QString& path) {
    Refusable<WriterLock> held = files.lockWriters(path);
    if (held.refused())
        return Refusal{QStringLiteral("Le profil « %1 » ne peut pas être modifié maintenant : %2.\r\n"
                                      "Rien n'a été modifié ; réessayez dans un instant.")
                           .arg(QFileInfo(path).fileName(), held.reason()),
                       held.refusal().cause};
    return ProfileLock(path, std::move(held).value());
}
