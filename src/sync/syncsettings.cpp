#include "sync/syncsettings.h"

#include "sync/davaddress.h"
#include "sync/secretstore.h"
#include "sync/synclock.h"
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
Done keep(const Place& place, const QString& address, const QString& user, const QUrl& calendar) {
    const Refusable<SyncLock> lock = lockOf(place);
    if (lock.refused())
        return lock.refusal();
    const Refusable<std::optional<SyncState>> loaded = SyncState::load(place.files, place.profilePath);
    SyncState state = loaded && *loaded ? **loaded : SyncState();
    if (state.address != address || state.user != user || (!calendar.isEmpty() && calendar != state.calendar))
        state.restart();
    if (!calendar.isEmpty())
        state.calendar = calendar;
    state.address = address;
    state.user = user;
    state.waitsForTheUser = false;
    state.retryAt = QDateTime();
    return state.save(place.files, place.profilePath);
}

} // namespace

QString accountOf(const QString& user, const QString& address) {
    return user + QLatin1Char('@') + address;
}

void set(const Place& place, SecretStore& secrets, const QString& address, const QString& user,
         const QString& password, const QUrl& calendar, Answer answer) {
    if (const Done checked = DavAddress::checkTyped(address); checked.refused())
        return answer(checked);
    const QString where = address.trimmed();
    const QString who = user.trimmed();
    if (who.isEmpty())
        return answer(keep(place, where, who, calendar));
    // Refused before anything changes: without a secret store the password could not be kept.
    secrets.available([place, &secrets, where, who, password, calendar, answer](const Done& store) {
        if (store.refused())
            return answer(store);
        const QString account = accountOf(who, where);
        if (password.isEmpty()) {
            // The password kept before for this account stays; none kept is refused.
            secrets.read(
                account, [place, where, who, calendar, answer](const Refusable<SecretStore::Password>& kept) {
                    if (kept.refused())
                        return answer(kept.refusal());
                    if (!*kept)
                        return answer(Refusal{QStringLiteral("Donnez le mot de passe de %1.").arg(who)});
                    answer(keep(place, where, who, calendar));
                });
            return;
        }
        secrets.write(account, password, [place, where, who, calendar, answer](const Done& written) {
            if (written.refused())
                return answer(written);
            answer(keep(place, where, who, calendar));
        });
    });
}

void stop(const Place& place, SecretStore& secrets, Answer answer) {
    const Refusable<std::optional<SyncState>> loaded = SyncState::load(place.files, place.profilePath);
    const QString account = loaded && *loaded && !(*loaded)->user.isEmpty()
                                ? accountOf((*loaded)->user, (*loaded)->address)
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

} // namespace SyncSettings
