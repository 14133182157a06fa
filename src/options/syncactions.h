#pragma once

#include "platform/refusable.h"
#include "sync/syncservice.h"
#include "sync/syncstate.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class SecretStore;

// What the window "Synchronisation…" does for one profile: what the user set (the calendar's address, the
// user name; the password goes to the secret store), a sync now, no more syncs, the local versions that
// conflicts set aside put back, and the last result in French. The profile in use is synced by the
// program's own service, so that two syncs of it never run at once; another profile by one of its own.
class SyncActions final : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(const Done&)>;

    SyncActions(AppContext& context, SyncService& active, SecretStore& secrets,
                SyncService::TransportMaker transports, QString lockFolder, const QString& profileName,
                QObject* parent = nullptr);

    const QString& profileName() const { return name_; }
    // The profile's sync as it stands: nothing when it is not kept in step.
    std::optional<SyncState> state() const;

    // Keeps the profile in step with this calendar (SyncSettings::set); a password left empty keeps the
    // one kept before.
    void apply(const QString& address, const QString& user, const QString& password, Answer answer);
    // A sync now; `allowManyDeletions` once the user confirmed them.
    void syncNow(SyncService::Done done, bool allowManyDeletions = false);
    // No more syncs: the sync state and the password go; the alerts stay.
    void stop(Answer answer);
    // The local versions that conflicts set aside go back into the profile, as new alerts.
    Done restoreSetAside();

    // The last result, in French, for the window.
    static QString describe(const std::optional<SyncState>& state);

private:
    SyncService& service();
    bool isActiveProfile() const;

    AppContext& context_;
    SyncService& active_;
    SecretStore& secrets_;
    SyncService::TransportMaker transports_;
    QString lockFolder_;
    QString name_;
    QString path_;
    std::unique_ptr<SyncService> own_; // for a profile other than the one in use
};
