#include "sync/syncservice.h"

#include "platform/clock.h"
#include "platform/wallclockwatch.h"
#include "scheduler/waketimer.h"
#include "store/profilewatch.h"
#include "sync/calendarwork.h"
#include "sync/retrydelay.h"

#include <malloc.h>

SyncService::SyncService(Parts parts, std::unique_ptr<WakeTimer> timer, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), timer_(std::move(timer)) {
    if (!timer_)
        timer_ = std::make_unique<PreciseWakeTimer>();
    connect(timer_.get(), &WakeTimer::timeout, this, [this] {
        const QDateTime now = parts_.clock.now();
        // A wake for a change of the profile, the poll, or the end of a wait the server asked for.
        if ((soon_.isValid() && soon_ <= now) || (nextPoll_.isValid() && nextPoll_ <= now) ||
            (link_ && link_->retryAt.isValid() && link_->retryAt <= now))
            syncNow();
        else
            plan();
    });
    watch_ = new ProfileWatch(this);
    connect(watch_, &ProfileWatch::touched, this, &SyncService::profileTouched);
    connect(&parts_.wallClockWatch, &WallClockWatch::jumped, this, &SyncService::clockJumped);
}

SyncService::~SyncService() {
    *alive_ = false;
}

void SyncService::follow(const QString& profilePath, Start start) {
    profile_ = profilePath;
    if (!profile_.isEmpty()) {
        watch_->setPath(profile_);
        (void)watch_->changedSinceLastLook();
    }
    if (start == Start::Now)
        settingsChanged();
    else
        readLink();
}

void SyncService::settingsChanged() {
    readLink();
    soon_ = QDateTime();
    nextPoll_ = QDateTime();
    silentFailures_ = 0;
    if (!link_) {
        timer_->stop();
        return;
    }
    syncNow();
}

void SyncService::readLink() {
    {
        const Refusable<std::optional<SyncState>> state =
            profile_.isEmpty() ? Refusable<std::optional<SyncState>>(std::optional<SyncState>())
                               : SyncState::load(parts_.files, profile_, SyncState::Reading::WithoutEntries);
        if (state.refused())
            linkRefusal_ = state.refusal();
        else
            linkRefusal_.reset();
        link_.reset();
        if (state && *state)
            link_ = Link{(*state)->retryAt, (*state)->waitsForTheUser, (*state)->last.when};
    }
    // Only the state's first line is read, but a state of the older format (one line) is megabytes of JSON
    // for a large calendar, parsed whole for these few fields: the allocator would keep the parse's pages
    // in the program that lives in the tray for good, so they go back at once.
    ::malloc_trim(0);
}

void SyncService::clockJumped() {
    // The sync that runs may be told to wait: what follows is decided once it has ended.
    if (running_) {
        jumpedMeanwhile_ = true;
        return;
    }
    // After a sleep the poll is late, and the calendar may have changed meanwhile; a server that asked to
    // wait is still left alone until then.
    if (link_ && !link_->waitsForTheUser &&
        (!link_->retryAt.isValid() || link_->retryAt <= parts_.clock.now()))
        syncNow();
    else
        plan();
}

void SyncService::profileTouched() {
    if (!link_ || !watch_->changedSinceLastLook())
        return;
    soon_ = parts_.clock.now().addMSecs(SoonMs);
    plan();
}

void SyncService::syncNow(Done done, bool allowManyDeletions) {
    if (running_) {
        again_ = true;
        againAllowsMany_ = againAllowsMany_ || allowManyDeletions;
        if (done)
            next_.append(std::move(done));
        return;
    }
    if (done)
        waiting_.append(std::move(done));
    begin(allowManyDeletions);
}

void SyncService::begin(bool allowManyDeletions) {
    soon_ = QDateTime();
    timer_->stop();
    if (linkRefusal_)
        return end(*linkRefusal_);
    if (!link_)
        return end(SyncState::notLinked());
    running_ = true;
    startedAt_ = parts_.clock.now();
    std::weak_ptr<bool> alive = alive_;
    parts_.work.sync({profile_, allowManyDeletions}, [this, alive](const Refusable<SyncResult>& result) {
        if (!alive.expired())
            end(result);
    });
}

void SyncService::end(const Refusable<SyncResult>& result) {
    running_ = false;
    // The sync's own writes are not a change to sync again.
    if (!profile_.isEmpty())
        (void)watch_->changedSinceLastLook();
    // The state as the sync left it.
    readLink();
    if (result) {
        last_ = *result;
        silentFailures_ = 0;
    } else if (link_ && result.refusal().cause != Refusal::Cause::Busy && startedAt_.isValid() &&
               (!link_->lastWritten.isValid() || link_->lastWritten < startedAt_)) {
        // The sync could not write how it ended: the window shows it all the same.
        SyncResult failed;
        failed.when = parts_.clock.now();
        failed.error = result.refusal().reason;
        last_ = failed;
    }
    if (!result && link_ && result.refusal().temporary() && result.refusal().cause != Refusal::Cause::Busy &&
        (!link_->retryAt.isValid() || link_->retryAt <= parts_.clock.now())) {
        // The sync ended without writing when to come back (its process crashed, was killed or ran past its
        // time): it is tried again as after a server away.
        link_->retryAt = parts_.clock.now().addSecs(
            RetryDelay::secondsBeforeRetry(DavError::of(DavError::Kind::TryLater, {}), ++silentFailures_));
    }
    const QList<Done> waiting = std::exchange(waiting_, {});
    for (const Done& done : waiting)
        done(result);
    emit finished(result);

    nextPoll_ = link_ ? parts_.clock.now().addMSecs(PollMs) : QDateTime();
    // A sync asked for meanwhile comes now; it also looks at the calendar after the clock's jump.
    const bool jumped = std::exchange(jumpedMeanwhile_, false);
    if (again_) {
        again_ = false;
        const bool allowMany = std::exchange(againAllowsMany_, false);
        waiting_ = std::exchange(next_, {});
        begin(allowMany);
        return;
    }
    if (jumped)
        return clockJumped();
    plan();
}

void SyncService::plan() {
    // A refusal that waiting will not mend waits for the user: a change of the settings, or a sync asked for.
    if (!link_ || running_ || link_->waitsForTheUser) {
        timer_->stop();
        return;
    }
    QDateTime next = nextPoll_;
    const QDateTime retryAt = link_->retryAt;
    for (const QDateTime& candidate : {soon_, retryAt})
        if (candidate.isValid() && (!next.isValid() || candidate < next))
            next = candidate;
    // A server that asked to wait, or is away, is not asked before its time, whatever else comes.
    if (retryAt.isValid() && next < retryAt)
        next = retryAt;
    if (!next.isValid()) {
        timer_->stop();
        return;
    }
    timer_->startIn(qMax<qint64>(0, parts_.clock.now().msecsTo(next)));
}
