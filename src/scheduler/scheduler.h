#pragma once

#include "scheduler/duealert.h"
#include "scheduler/firingmemory.h"
#include "scheduler/scheduleindex.h"
#include "scheduler/waketimer.h"
#include "store/profilewatch.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

struct AppContext;
class AlertFiring;

// Fires the alerts of the active profile at their second while the program runs and is active, and
// triggers the clock window at its times.
//
// It never polls: it sleeps until the next second at which an alert or the clock can be due (or the
// next midnight, or the next change of summer time), and wakes early when the profile file changes, when
// the profile is switched and when the wall clock jumps. Each wall-clock second is evaluated right after
// it begins. The file is decoded again only when it changed.
//
// Alerts are due by the local clock's readings, and an alert fires at most once in a run for its date and
// time: when the clock is set back, by a few seconds or by hours, or goes back an hour in autumn, the
// readings that come again are evaluated again as they come, and only what has not fired at them yet in
// this run fires (an alert passed by while the clock was wrongly ahead fires when its reading comes). The
// clock window comes up at most once for a reading. The hour that spring's change skips is evaluated at the
// first second after it, its alerts with those of that second, in file order.
//
// A file caught in the middle of a rewrite in place (shorter than the alerts its header counts, or emptied
// where alerts were) is read again as soon as it changes, and a little later in case no change is heard:
// meanwhile no second is evaluated, and once it reads whole every second that passed is, with what it
// holds. A file that stays short is damaged, not being written: after a moment it is taken as it is.
//
// Alerts due in one second fire one after the other in file order. Alerts that come due while an alert
// popup is open wait, in order, until it closes; the clock window comes up meanwhile all the same.
// Nothing is caught up across an inactive period or a jump of the wall clock (the machine slept, the
// clock was set): only seconds still to come fire. The alerts that a jump ahead passed by, or that fell
// due while the program was not running, are reported missed instead, once, and never started late; an
// inactive span misses nothing. A missed alert whose reading comes again, because the clock was ahead and
// has been set right, fires when it comes.
class Scheduler final : public QObject {
    Q_OBJECT
public:
    Scheduler(AppContext& context, AlertFiring& firing, std::unique_ptr<WakeTimer> timer = {},
              QObject* parent = nullptr);
    ~Scheduler() override;

    // How far back missed alerts are looked for.
    static constexpr int MissedLookBackDays = 7;
    // How long a file caught in the middle of a rewrite is waited for before it is taken as it is.
    static constexpr qint64 TornWaitMs = 1000;
    // How often it is read again meanwhile, changes heard or not.
    static constexpr qint64 TornLookAgainMs = 50;

    // The reading that the previous run kept last: what fell due after it, up to the first second this
    // run evaluates, is reported missed when the scheduler first becomes active.
    void setPreviousRunEnd(const QDateTime& reading) { previousRunEnd_ = reading; }
    // The reading to keep when the program ends: the latest evaluated while active (since the clock last
    // went back), the present second's predecessor while inactive.
    QDateTime readingToKeep() const;

    // Active: alerts fire and the clock comes up, from the present second on.
    void start();
    // Inactive: nothing fires, nothing waits to fire, and nothing wakes the program.
    void stop();
    bool isActive() const { return active_; }

    // Whether the clock window comes up at its minutes: the options' DorClock choice, which the tray's clock
    // entry also switches. On until the stored choice is read.
    void setClockOn(bool on) { clockOn_ = on; }
    bool clockOn() const { return clockOn_; }

    // The active profile changed (AppState::ProfileFileName): follow the new file at once.
    void followProfile();
    // An alert popup closed, perhaps one that another window opened: alerts that waited may fire now.
    void alertPopupClosed();

    // Evaluates the present second if it has not been, and plans the next wake.
    void wake();

    // The instant the scheduler sleeps until (invalid while inactive).
    QDateTime plannedWake() const { return plannedWake_; }
    const ScheduleIndex& alerts() const { return alerts_; }
    qsizetype waitingAlerts() const { return queue_.size(); }

signals:
    // A moment before a second at which an alert is due, so that its popup can be made ready while
    // nothing is on screen yet. With nothing connected, no wake comes early.
    void alertComing();
    // The latest reading evaluated, to keep for the next run of the program (in the settings): when a
    // reading a minute or more after the last one kept was evaluated, or a minute or more before it once
    // the clock was set back, and an invalid reading when the program becomes inactive (an inactive span
    // misses nothing).
    void keepEvaluated(const QDateTime& reading);
    // The clock window is to come up afresh (while clockOn()).
    void clockDue();
    // A new second was evaluated: the list's tooltip follows its selected row.
    void evaluated();
    // Alerts fell due in a span that passed unevaluated (a jump ahead, a sleep of the machine, the program
    // not running), at most MissedLookBackDays back; in the order of their seconds.
    void missed(const QList<ScheduleIndex::Occurrence>& alerts);

private:
    void wakeSoon();
    // Reads the profile file when it may have changed. False while the reading caught the file in the
    // middle of a rewrite and the moment it is given has not passed.
    bool lookAtProfile(qint64 steadyMs);
    bool readsTorn(const ProfileBytes& profile) const;
    // The reading that lookAtProfile kept becomes the alerts.
    void takeInProfile();
    // While the file is being rewritten: the next look.
    void planLook(const QDateTime& now, qint64 steadyMs);
    // Queues the alerts due at the readings after `after` up to `upTo`; true when the clock is due at
    // one of them.
    bool evaluate(const QDateTime& after, const QDateTime& upTo);
    // The next reading after this one at which an alert or the clock can be due, or the next midnight;
    // alertDue tells whether an alert is due then.
    QDateTime nextCandidateAfter(const QDateTime& second, bool* alertDue = nullptr) const;
    void plan();
    void timerExpired();
    void runQueue();
    void keep();
    // Counts what the start rules showed as fired, once the profile is read after the first start.
    void rememberStartAlerts();
    void reportMissed(const QDateTime& now);

    AppContext& context_;
    AlertFiring& firing_;
    std::unique_ptr<WakeTimer> timer_;
    ProfileWatch watch_;
    ScheduleIndex alerts_;
    std::optional<ProfileBytes> reading_; // read, not taken in yet
    std::optional<qint64> tornSinceMs_;   // the first torn reading since the last whole one, steady
    bool waitingForWhole_ = false;        // the last wake left its seconds to a whole reading

    bool active_ = false;
    bool clockOn_ = true;
    bool draining_ = false;
    QDateTime evaluatedUpTo_; // the latest reading evaluated since the clock last went back
    FiringMemory fired_{MissedLookBackDays};
    QDateTime plannedWake_;
    bool wakeIsEarly_ = false; // the timer runs for alertComing, before plannedWake_
    std::optional<qint64> lastWallMs_;
    qint64 lastSteadyMs_ = 0;
    QList<DueAlert> queue_;

    QDateTime startRulesAt_; // when the start rules ran, until what they showed is remembered
    QDateTime previousRunEnd_;
    QDateTime kept_;        // the reading last handed to keepEvaluated
    QDateTime missedAfter_; // a span passed unevaluated: after this reading...
    QDateTime missedUpTo_;  // ...up to this one
    bool missedAtStart_ = false;
};
