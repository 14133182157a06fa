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

class CalendarWork;
class Clock;
class FileSystem;
class ProfileWatch;
class WallClockWatch;

// Keeps the active profile in step with its calendar while the program runs: at start, a few seconds after
// any change of the profile (whoever wrote it: the window, a script, the command line, an import), every
// five minutes, on resume from sleep, and when asked (the window's "Synchroniser maintenant", a script over
// the bus). One sync at a time: one asked for while another runs comes after it. Each sync is done by the
// calendar work (CalendarWork: in the running program, a process of its own), and only its result comes
// back. A server away is tried again after a growing delay, one that asked to wait after that wait, a
// resume or a clock set included; a sync that ended without a word (its process crashed or was killed)
// likewise. A refusal that waiting will not
// mend (a wrong address or password) waits for the user. A profile that is not kept in step with a calendar
// costs nothing: no timer runs for it.
//
// The sync changes the profile's file as any other writer does: the list and the scheduler follow it as
// they follow an outside edit.
class SyncService final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const Refusable<SyncResult>&)>;

    struct Parts {
        FileSystem& files;
        const Clock& clock;
        WallClockWatch& wallClockWatch; // the clock's jumps: a sync after a sleep
        CalendarWork& work;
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
    // A refusal's cause says what may come next, and callers read nothing else: Temporary, the server away
    // (tried again later by itself); Confirmation, many deletions that wait for the user's yes, given with
    // `allowManyDeletions`; Remote or Refused, the server or the settings refused; Busy, another writer;
    // File, the profile or its state could not be read or written.
    void syncNow(Done done = {}, bool allowManyDeletions = false);
    // What the user set changed (a calendar given or taken away): followed at once.
    void settingsChanged();

    // The result of the last sync this program ran, with its time; nothing before one ends. A sync with
    // nothing to do writes nothing, and one whose process ended early could not, so the state's own may be
    // older.
    const std::optional<SyncResult>& lastResult() const { return last_; }

signals:
    // A sync ended; its result is also in the profile's state.
    void finished(const Refusable<SyncResult>& result);

private:
    void begin(bool allowManyDeletions);
    // What a sync needs of the profile's state before it starts, kept from its last reading.
    struct Link {
        QDateTime retryAt; // a server that asked to wait, or is away, is not asked before then
        bool waitsForTheUser = false;
        QDateTime lastWritten; // when the last sync that wrote its result ended
    };
    void readLink();
    void end(const Refusable<SyncResult>& result);
    void plan();
    void profileTouched();
    void clockJumped();

    Parts parts_;
    std::unique_ptr<WakeTimer> timer_;
    ProfileWatch* watch_ = nullptr;
    QString profile_;
    std::optional<Link> link_;           // nothing: the profile is not kept in step with a calendar
    std::optional<Refusal> linkRefusal_; // the state could not be read
    QDateTime nextPoll_;
    QDateTime soon_; // a change of the profile asks for a sync then
    bool running_ = false;
    QDateTime startedAt_;    // of the sync that runs
    int silentFailures_ = 0; // syncs in a row that ended without writing why (their process ended early)
    std::optional<SyncResult> last_;
    bool again_ = false;           // asked while a sync ran: another follows it
    bool jumpedMeanwhile_ = false; // the clock jumped while a sync ran
    bool againAllowsMany_ = false;
    QList<Done> waiting_; // callers of the sync that runs now
    QList<Done> next_;    // callers of the sync that follows it
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
