#pragma once

#include "platform/refusable.h"
#include "scheduler/waketimer.h"
#include "sync/syncstate.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class DavTransport;
class FileSystem;
class ProfileSync;
class ProfileWatch;
class SecretStore;
class WallClockWatch;

// Keeps the active profile in step with its calendar while the program runs: at start, a few seconds after
// any change of the profile (whoever wrote it: the window, a script, the command line, an import), every
// five minutes, on resume from sleep, and when asked (the window's "Synchroniser maintenant", a script over
// the bus). One sync at a time: one asked for while another runs comes after it. A server away is tried
// again after a growing delay, one that asked to wait after that wait. A profile that is not kept in step
// with a calendar costs nothing: no timer runs for it.
//
// The sync changes the profile's file as any other writer does: the list and the scheduler follow it as
// they follow an outside edit.
class SyncService final : public QObject {
    Q_OBJECT
public:
    // A transport for an account: its user name and password, given only to the origin of its address, and
    // the way the server asked for them last time.
    using TransportMaker = std::function<std::unique_ptr<DavTransport>(
        const QString& user, const QString& password, const QUrl& address, const QString& knownScheme)>;
    using Done = std::function<void(const Refusable<SyncResult>&)>;

    struct Parts {
        FileSystem& files;
        const Clock& clock;
        SecretStore& secrets;
        TransportMaker transports;
        QString lockFolder; // where the lock that keeps two syncs of a profile apart lives
    };
    // `timer` wakes it for the next sync; tests give their own.
    SyncService(Parts parts, std::unique_ptr<WakeTimer> timer = {}, QObject* parent = nullptr);
    ~SyncService() override;

    // How long after a change of the profile a sync comes: writers often touch a file several times.
    static constexpr int SoonMs = 3000;
    static constexpr int PollMs = 5 * 60 * 1000;

    // Follows this profile (the active one; empty: none), and syncs it at once when it is kept in step,
    // unless asked to wait for syncNow.
    enum class Start { Now, WhenAsked };
    void follow(const QString& profilePath, Start start = Start::Now);
    // A sync now; `done` hears how it ended (the sync that starts after the call, when one is running).
    // `allowManyDeletions`: the user confirmed a sync that deletes many alerts.
    void syncNow(Done done = {}, bool allowManyDeletions = false);
    // What the user set changed (a calendar given or taken away): followed at once.
    void settingsChanged();

    bool isRunning() const { return running_ != nullptr; }
    // The account that a calendar's password is kept under in the secret store.
    static QString accountOf(const QString& user, const QString& address);

signals:
    void started();
    // A sync ended; its result is also in the profile's state.
    void finished(const Refusable<SyncResult>& result);

private:
    void begin(bool allowManyDeletions);
    // What a sync needs of the profile's state before it starts, kept from its last reading.
    struct Link {
        QString address;
        QString user;
        QDateTime retryAt; // a server that asked to wait, or is away, is not asked before then
        bool waitsForTheUser = false;
        QString authScheme;
    };
    void readLink();
    void run(const Link& link, const QString& password, bool allowManyDeletions);
    void end(const Refusable<SyncResult>& result);
    void plan();
    void profileTouched();

    Parts parts_;
    std::unique_ptr<WakeTimer> timer_;
    ProfileWatch* watch_ = nullptr;
    WallClockWatch* wallClock_ = nullptr;
    QString profile_;
    std::optional<Link> link_;           // nothing: the profile is not kept in step with a calendar
    std::optional<Refusal> linkRefusal_; // the state could not be read
    QDateTime nextPoll_;
    QDateTime soon_; // a change of the profile asks for a sync then
    std::unique_ptr<ProfileSync> running_;
    std::unique_ptr<DavTransport> transport_;
    QByteArray transportAccount_; // a digest of the address, user and password the transport was made for
    bool again_ = false;          // asked while a sync ran: another follows it
    bool againAllowsMany_ = false;
    QList<Done> waiting_; // callers of the sync that runs now
    QList<Done> next_;    // callers of the sync that follows it
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
