/*
 * Puts the versions that conflicts set aside back into the profile: under the sync lock it loads
 * the state, hands the kept records to `add`, then empties the list and saves.
 */
#include "sync/setaside.h"

#include "sync/synclock.h"
#include "sync/syncstate.h"

namespace SetAside {

Done putBack(FileSystem& files, const QString& profilePath, const QString& lockFolder,
             const std::function<Done(const QList<AlertRecord>&)>& add) {
    // The lock lives until this function returns, so the final save is still made under it.
    const Refusable<SyncLock> lock =
        SyncLock::take(lockFolder, profilePath, SyncLock::For::Settings, SyncLock::SettingsWaitMs);
    if (lock.refused())
        return lock.refusal();
    const Refusable<std::optional<SyncState>> loaded = SyncState::load(files, profilePath);
    if (loaded.refused())
        return loaded.refusal();
    // With no state or nothing kept, it is done without calling `add`.
    if (!*loaded || (*loaded)->kept.isEmpty())
        return {};
    SyncState state = **loaded;
    QList<AlertRecord> records;
    for (const KeptVersion& version : std::as_const(state.kept))
        records.append(version.record);
    if (const Done added = add(records); added.refused())
        return added;
    // Reached only when `add` succeeded, so a refused add leaves the versions kept.
    state.kept.clear();
    return state.save(files, profilePath);
}

} // namespace SetAside
