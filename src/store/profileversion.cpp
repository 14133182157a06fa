#include "store/profileversion.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHashFunctions>

ProfileVersion ProfileVersion::of(const QString& path, const QByteArray& data) {
    const QFileInfo info(path);
    ProfileVersion version;
    version.exists = true;
    version.size = info.size();
    version.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    // Two 64-bit hashes under different seeds rather than a cryptographic digest: the version is only
    // compared with an earlier reading of the same file, and SHA-1 over a full profile (10 MB) took 20 ms
    // of each follow of an outside change. Both seeds are other than zero: Qt hashes with the processor's
    // AES instructions only under a seed, and with SipHash under zero, 10 ms for a full profile where
    // the AES hash takes 1 to 2.
    const auto hash = [&data](size_t seed) {
        return QByteArray::number(quint64(qHashBits(data.constData(), size_t(data.size()), seed)), 16);
    };
    version.digest = hash(0x2545F4914F6CDD1DULL) + ':' + hash(0x9E3779B97F4A7C15ULL);
    return version;
}
