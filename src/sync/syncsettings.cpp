#include "sync/syncsettings.h"

#include "sync/davaddress.h"
#include "sync/secretstore.h"
#include "sync/syncservice.h"
#include "sync/syncstate.h"

#include "platform/terminaltext.h"

#include <QUrl>

namespace SyncSettings {

namespace {

// Writes what the user set, keeping what the last syncs found when the calendar stays the same.
Done keep(FileSystem& files, const QString& profilePath, const QString& address, const QString& user) {
    const Refusable<std::optional<SyncState>> loaded = SyncState::load(files, profilePath);
    SyncState state = loaded && *loaded ? **loaded : SyncState();
    if (state.address != address || state.user != user)
        state.restart();
    state.address = address;
    state.user = user;
    return state.save(files, profilePath);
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

void set(FileSystem& files, SecretStore& secrets, const QString& profilePath, const QString& address,
         const QString& user, const QString& password, Answer answer) {
    if (const Done checked = checkAddress(address); checked.refused())
        return answer(checked);
    const QString where = address.trimmed();
    const QString who = user.trimmed();
    if (who.isEmpty())
        return answer(keep(files, profilePath, where, who));
    // Refused before anything changes: without a secret store the password could not be kept.
    secrets.available([&files, &secrets, profilePath, where, who, password, answer](const Done& store) {
        if (store.refused())
            return answer(store);
        const QString account = SyncService::accountOf(who, where);
        if (password.isEmpty()) {
            // The password kept before for this account stays; none kept is refused.
            secrets.read(account, [&files, profilePath, where, who,
                                   answer](const Refusable<SecretStore::Password>& kept) {
                if (kept.refused())
                    return answer(kept.refusal());
                if (!*kept)
                    return answer(Refusal{QStringLiteral("Donnez le mot de passe de %1.").arg(who)});
                answer(keep(files, profilePath, where, who));
            });
            return;
        }
        secrets.write(account, password, [&files, profilePath, where, who, answer](const Done& written) {
            if (written.refused())
                return answer(written);
            answer(keep(files, profilePath, where, who));
        });
    });
}

void stop(FileSystem& files, SecretStore& secrets, const QString& profilePath, Answer answer) {
    const Refusable<std::optional<SyncState>> loaded = SyncState::load(files, profilePath);
    const QString account = loaded && *loaded && !(*loaded)->user.isEmpty()
                                ? SyncService::accountOf((*loaded)->user, (*loaded)->address)
                                : QString();
    auto forget = [&files, profilePath, answer] {
        answer(SyncState::forget(files, profilePath));
    };
    if (account.isEmpty())
        return forget();
    // The password goes too; a store that cannot forget it does not keep the profile in step.
    secrets.remove(account, [forget](const Done&) { forget(); });
}

} // namespace SyncSettings
