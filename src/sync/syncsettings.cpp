#include "sync/syncsettings.h"

#include "sync/davaddress.h"
#include "sync/secretstore.h"
#include "sync/synclock.h"
#include "sync/syncservice.h"
#include "sync/syncstate.h"

#include "platform/terminaltext.h"

#include <QUrl>

namespace SyncSettings {

namespace {

Refusable<SyncLock> lockOf(const Place& place) {
    return SyncLock::take(place.lockFolder, place.profilePath, SyncLock::For::Settings,
                          SyncLock::SettingsWaitMs);
}

// Writes what the user set, keeping what the last syncs found when the calendar stays the same. A sync
// that waited for the user may go again.
Done keep(const Place& place, const QString& address, const QString& user) {
    const Refusable<SyncLock> lock = lockOf(place);
    if (lock.refused())
        return lock.refusal();
    const Refusable<std::optional<SyncState>> loaded = SyncState::load(place.files, place.profilePath);
    SyncState state = loaded && *loaded ? **loaded : SyncState();
    if (state.address != address || state.user != user)
        state.restart();
    state.address = address;
    state.user = user;
    state.waitsForTheUser = false;
    state.retryAt = QDateTime();
    return state.save(place.files, place.profilePath);
}

} // namespace

Done checkAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (address.trimmed().isEmpty())
        return Refusal{QStringLiteral("Donnez l'adresse de l'agenda, ou celle du serveur (https://…).")};
    if (!url.isValid() || url.host().isEmpty())
        return Refusal{QStringLiteral("« %1 » n'est pas une adresse d'agenda (https://…).")
                           .arg(TerminalText::shown(address.trimmed()))};
    if (const QString refusal = DavAddress::refusalOf(url); !refusal.isEmpty())
        return Refusal{refusal};
    return {};
}

void set(const Place& place, SecretStore& secrets, const QString& address, const QString& user,
         const QString& password, Answer answer) {
    if (const Done checked = checkAddress(address); checked.refused())
        return answer(checked);
    const QString where = address.trimmed();
    const QString who = user.trimmed();
    if (who.isEmpty())
        return answer(keep(place, where, who));
    // Refused before anything changes: without a secret store the password could not be kept.
    secrets.available([place, &secrets, where, who, password, answer](const Done& store) {
        if (store.refused())
            return answer(store);
        const QString account = SyncService::accountOf(who, where);
        if (password.isEmpty()) {
            // The password kept before for this account stays; none kept is refused.
            secrets.read(account, [place, where, who, answer](const Refusable<SecretStore::Password>& kept) {
                if (kept.refused())
                    return answer(kept.refusal());
                if (!*kept)
                    return answer(Refusal{QStringLiteral("Donnez le mot de passe de %1.").arg(who)});
                answer(keep(place, where, who));
            });
            return;
        }
        secrets.write(account, password, [place, where, who, answer](const Done& written) {
            if (written.refused())
                return answer(written);
            answer(keep(place, where, who));
        });
    });
}

void stop(const Place& place, SecretStore& secrets, Answer answer) {
    const Refusable<std::optional<SyncState>> loaded = SyncState::load(place.files, place.profilePath);
    const QString account = loaded && *loaded && !(*loaded)->user.isEmpty()
                                ? SyncService::accountOf((*loaded)->user, (*loaded)->address)
                                : QString();
    auto forget = [place, answer] {
        const Refusable<SyncLock> lock = lockOf(place);
        if (lock.refused())
            return answer(lock.refusal());
        answer(SyncState::forget(place.files, place.profilePath));
    };
    if (account.isEmpty())
        return forget();
    // The password goes too; a store that cannot forget it does not keep the profile in step.
    secrets.remove(account, [forget](const Done&) { forget(); });
}

Done restoreSetAside(const Place& place, const std::function<Done(const QList<AlertRecord>&)>& putBack) {
    const Refusable<SyncLock> lock = lockOf(place);
    if (lock.refused())
        return lock.refusal();
    const Refusable<std::optional<SyncState>> loaded = SyncState::load(place.files, place.profilePath);
    if (loaded.refused())
        return loaded.refusal();
    if (!*loaded || (*loaded)->kept.isEmpty())
        return {};
    SyncState state = **loaded;
    QList<AlertRecord> records;
    for (const KeptVersion& version : std::as_const(state.kept))
        records.append(version.record);
    if (const Done added = putBack(records); added.refused())
        return added;
    state.kept.clear();
    return state.save(place.files, place.profilePath);
}

} // namespace SyncSettings
