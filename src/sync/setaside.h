#pragma once

#include "platform/filesystem.h"
#include "platform/refusable.h"
#include "store/alertrecord.h"

#include <QList>
#include <QString>

#include <functional>

// The local versions that conflicts set aside (the server's won), put back into the profile.
namespace SetAside {

// Under the sync's lock (SyncLock), as every change of the sync state: `add` puts the versions back into
// the profile (under the profile's own lock); they leave the state only when it did.
Done putBack(FileSystem& files, const QString& profilePath, const QString& lockFolder,
             const std::function<Done(const QList<AlertRecord>&)>& add);

} // namespace SetAside
