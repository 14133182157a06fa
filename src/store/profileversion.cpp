#include "store/profileversion.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

ProfileVersion ProfileVersion::of(const QString& path, const QByteArray& data) {
    const QFileInfo info(path);
    ProfileVersion version;
    version.exists = true;
    version.size = info.size();
    version.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    version.digest = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    return version;
}
