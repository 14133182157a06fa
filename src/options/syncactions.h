#pragma once

#include "platform/refusable.h"
#include "sync/syncservice.h"
#include "sync/syncstate.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class CalendarWork;

// What the window "Synchronisation…" does for one profile: what the user set (the calendar's address, the
// user name; the password goes to the secret store), a sync now, no more syncs, the local versions that
// conflicts set aside put back, and the last result in French. The profile in use is synced by the
// program's own service, so that two syncs of it never run at once; another profile by one of its own.
class SyncActions final : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(const Done&)>;

    // `work` does what the window asks of the calendar (in the program, the calendar helper's process).
    SyncActions(AppContext& context, SyncService& active, CalendarWork& work, QString lockFolder,
                const QString& profileName, QObject* parent = nullptr);

    const QString& profileName() const { return name_; }
    // The profile's sync as it stands, without its entries: nothing when it is not kept in step.
    std::optional<SyncState> state() const;

    // Keeps the profile in step with the calendar found at this address (CalendarWork::link); a password
    // left empty keeps the one kept before. The answer gives the calendar found.
    using Found = std::function<void(const Refusable<QUrl>&)>;
    void apply(const QString& address, const QString& user, const QString& password, Found answer);
    // A sync now; `allowManyDeletions` once the user confirmed them.
    void syncNow(SyncService::Done done, bool allowManyDeletions = false);
    // No more syncs: the sync state and the password go; the alerts stay.
    void stop(Answer answer);
    // The local versions that conflicts set aside go back into the profile, as new alerts.
    Done restoreSetAside();

    // The last result, in French, for the window: this program's own last result when it is newer than the
    // state's (a sync with nothing to do writes nothing).
    QString describe(const std::optional<SyncState>& state);
    static QString describe(const std::optional<SyncState>& state, const std::optional<SyncResult>& newer);

private:
    SyncService& service();
    bool isActiveProfile() const;

    AppContext& context_;
    SyncService& active_;
    CalendarWork& work_;
    QString lockFolder_;
    QString name_;
    QString path_;
    std::unique_ptr<SyncService> own_; // for a profile other than the one in use
};
