#include "sync/synclock.h"

#include "platform/filesystem.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLockFile>

SyncLock::SyncLock(std::unique_ptr<QLockFile> file) : file_(std::move(file)) {}
SyncLock::SyncLock(SyncLock&&) noexcept = default;
SyncLock& SyncLock::operator=(SyncLock&&) noexcept = default;
SyncLock::~SyncLock() = default;

Refusable<SyncLock> SyncLock::take(const QString& lockFolder, const QString& profilePath, For purpose,
                                   int waitMs) {
    if (lockFolder.isEmpty())
        return SyncLock(nullptr);
    const QByteArray profileKey = QCryptographicHash::hash(QFileInfo(profilePath).absoluteFilePath().toUtf8(),
                                                           QCryptographicHash::Sha256);
    auto file = std::make_unique<QLockFile>(lockFolder + QStringLiteral("/.ilvane-sync-") +
                                            QString::fromLatin1(profileKey.toHex().left(16)) +
                                            QStringLiteral(".lock"));
    // QLockFile checks whether the holder of a lock still runs: a lock left by a program that ended is
    // taken over at once.
    file->setStaleLockTime(0);
    if (file->tryLock(waitMs))
        return SyncLock(std::move(file));
    if (file->error() == QLockFile::LockFailedError)
        return Refusal{
            QStringLiteral("Le profil « %1 » ne peut pas être %2 maintenant : %3.\r\n"
                           "Rien n'a été modifié ; réessayez dans un instant.")
                .arg(QFileInfo(profilePath).fileName(),
                     purpose == For::Sync ? QStringLiteral("synchronisé") : QStringLiteral("modifié"),
                     lockBusyText()),
            Refusal::Cause::Busy};
    // No lock can be made there (a folder that went): the sync runs without one, as it did before locks.
    return SyncLock(nullptr);
}
