#include "scheduler/scheduler.h"

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/wallclockwatch.h"
#include "scheduler/alertfiring.h"
#include "scheduler/duerules.h"
#include "scheduler/waketimer.h"
#include "scheduler/wallclockreadings.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"

#include <QMetaMethod>

namespace {

// How long before an alert's second alertComing is called: room for its popup to be built ahead.
constexpr qint64 AlertComingAheadMs = 300;
// A difference between the wall clock's and the steady clock's progress beyond this is a jump.
constexpr qint64 JumpToleranceMs = 1000;

// The next reading after `after` at which the clock window can come up: every hour, every half hour, and
// the clock minute of every hour in case it is neither.
QDateTime nextClockSecond(const QDateTime& after, const QString& clockMinute) {
    QList<int> minutes{0, 30};
    bool isNumber = false;
    const int minute = clockMinute.toInt(&isNumber);
    if (isNumber && clockMinute.size() == 2 && minute >= 0 && minute < 60)
        minutes.append(minute);
    QDateTime best;
    for (int hourOffset = 0; hourOffset <= 1; ++hourOffset) {
        int hour = after.time().hour() + hourOffset;
        QDate day = after.date();
        if (hour == 24) {
            hour = 0;
            day = day.addDays(1);
        }
        for (const int m : minutes) {
            const QDateTime candidate = WallClockReadings::reading(day, QTime(hour, m));
            if (candidate > after && (!best.isValid() || candidate < best))
                best = candidate;
        }
    }
    return best;
}

} // namespace

Scheduler::Scheduler(AppContext& context, AlertFiring& firing, std::unique_ptr<WakeTimer> timer,
                     QObject* parent)
    : QObject(parent), context_(context), firing_(firing), timer_(std::move(timer)) {
    if (!timer_)
        timer_ = std::make_unique<PreciseWakeTimer>();
    connect(timer_.get(), &WakeTimer::timeout, this, &Scheduler::timerExpired);

    connect(&context_.platform.wallClockWatch, &WallClockWatch::jumped, this, &Scheduler::wakeSoon);
    connect(&watch_, &ProfileWatch::touched, this, &Scheduler::wakeSoon);
}

Scheduler::~Scheduler() = default;

void Scheduler::start() {
    if (active_)
        return;
    active_ = true;
    // The seconds that passed while inactive are not caught up; what fired before does not fire again.
    const QDateTime now = context_.platform.clock.now();
    const QDateTime previous = WallClockReadings::secondOf(now.addMSecs(-1000));
    if (!evaluatedUpTo_.isValid()) {
        // The first start, right after the start rules: what they showed has fired.
        startRulesAt_ = now;
        // What fell due since the previous run was missed, except what the start rules have just shown.
        if (previousRunEnd_.isValid() && previousRunEnd_ < previous) {
            missedAfter_ = previousRunEnd_;
            missedUpTo_ = previous;
            missedAtStart_ = true;
        }
    }
    previousRunEnd_ = QDateTime();
    evaluatedUpTo_ = previous;
    lastWallMs_.reset();
    wakeSoon();
}

void Scheduler::stop() {
    const bool wasActive = active_;
    active_ = false;
    wakeIsEarly_ = false;
    timer_->stop();
    queue_.clear();
    plannedWake_ = QDateTime();
    waitingForWhole_ = false;
    tornSinceMs_.reset();
    missedAfter_ = QDateTime();
    kept_ = QDateTime();
    // The start-up's stop, before anything ran, keeps what the previous run left.
    if (wasActive)
        emit keepEvaluated(QDateTime());
}

QDateTime Scheduler::readingToKeep() const {
    if (active_ && evaluatedUpTo_.isValid())
        return evaluatedUpTo_;
    return WallClockReadings::secondOf(context_.platform.clock.now().addMSecs(-1000));
}

void Scheduler::keep() {
    if (!evaluatedUpTo_.isValid())
        return;
    // After the clock was set back, the reading it shows now is kept at once: were the program to end
    // without a word, the next start lists what falls due after it instead of losing it.
    if (kept_.isValid() && qAbs(kept_.secsTo(evaluatedUpTo_)) < 60)
        return;
    kept_ = evaluatedUpTo_;
    emit keepEvaluated(kept_);
}

void Scheduler::rememberStartAlerts() {
    if (!startRulesAt_.isValid())
        return;
    // A weekday alert at "00:00" is due at start that day and at its 00:00:00 on a running program: shown
    // at start, it has fired for that date and time.
    const QDateTime midnight = WallClockReadings::reading(startRulesAt_.date(), QTime(0, 0));
    QList<ScheduleIndex::Occurrence> shown = alerts_.dueWithin(midnight.addSecs(-1), midnight);
    shown.removeIf([this](const ScheduleIndex::Occurrence& o) {
        return !DueRules::atStart(o.alert.record, startRulesAt_).has_value();
    });
    fired_.firstFirings(shown);
    startRulesAt_ = QDateTime();
}

void Scheduler::reportMissed(const QDateTime& now) {
    if (!missedAfter_.isValid())
        return;
    const QDateTime after = qMax(missedAfter_, missedUpTo_.addDays(-MissedLookBackDays));
    QList<ScheduleIndex::Occurrence> missedAlerts = alerts_.occurrencesWithin(after, missedUpTo_);
    // What fired at its reading before the clock was set back and then ahead again is no miss.
    fired_.dropFired(missedAlerts);
    if (missedAtStart_) {
        const QDate today = now.date();
        missedAlerts.removeIf([&](const ScheduleIndex::Occurrence& o) {
            return o.second.date() == today && DueRules::atStart(o.alert.record, now).has_value();
        });
    }
    missedAfter_ = QDateTime();
    missedAtStart_ = false;
    if (!missedAlerts.isEmpty())
        emit missed(missedAlerts);
}

void Scheduler::followProfile() {
    wakeSoon();
}

void Scheduler::alertPopupClosed() {
    if (!queue_.isEmpty())
        wakeSoon();
}

void Scheduler::wakeSoon() {
    if (!active_)
        return;
    wakeIsEarly_ = false;
    timer_->startIn(0);
}

void Scheduler::wake() {
    if (!active_)
        return;
    const QDateTime now = context_.platform.clock.now();
    const QDateTime second = WallClockReadings::secondOf(now);
    // The reading of the second before this one; after the clocks went forward, the last one before the
    // skipped span.
    QDateTime previous = WallClockReadings::secondOf(now.addMSecs(-1000));

    const qint64 wallMs = now.toMSecsSinceEpoch();
    // The steady clock tells a late wake (whose missed seconds are caught up) from a jump (whose seconds
    // are not).
    const qint64 steady = context_.platform.clock.steadyMs();
    const bool jumped =
        lastWallMs_ && qAbs((wallMs - *lastWallMs_) - (steady - lastSteadyMs_)) > JumpToleranceMs;
    lastWallMs_ = wallMs;
    lastSteadyMs_ = steady;
    if (evaluatedUpTo_.isValid() && second < evaluatedUpTo_) {
        // Set back (by hand, by the network's time, or by autumn's change of hour): the readings from
        // this one on come again and are evaluated again as they come. What fired at one of them already
        // in this run does not fire again.
        previous = second.addSecs(-1);
        evaluatedUpTo_ = previous;
    } else if (jumped && evaluatedUpTo_.isValid() && evaluatedUpTo_ < previous) {
        // A jump ahead passes its seconds by: they are missed (several jumps before one wake make one
        // span).
        if (!missedAfter_.isValid() || evaluatedUpTo_ < missedAfter_)
            missedAfter_ = evaluatedUpTo_;
        missedUpTo_ = previous;
        evaluatedUpTo_ = previous;
    }
    if (!evaluatedUpTo_.isValid())
        evaluatedUpTo_ = previous;

    // A file being rewritten in place holds every second back until it reads whole: evaluated with the
    // alerts of a torn reading, a second would pass with alerts missing or cut, and not come again.
    const bool waited = waitingForWhole_;
    waitingForWhole_ = !lookAtProfile(steady);
    if (waitingForWhole_) {
        planLook(now, steady);
        runQueue();
        return;
    }
    // The seconds that waited for the file are evaluated with what it holds now.
    if (waited)
        takeInProfile();

    // Seconds that a late wake missed, with the alerts as they were then. A second that the clocks going
    // forward skipped is due at the first second after the span, with the whole span.
    bool clock = false;
    for (QDateTime due = nextCandidateAfter(evaluatedUpTo_); due <= previous;
         due = nextCandidateAfter(evaluatedUpTo_)) {
        const QDateTime shown = WallClockReadings::firstShownFrom(due);
        clock = evaluate(due.addSecs(-1), shown) || clock;
        evaluatedUpTo_ = shown;
    }
    if (evaluatedUpTo_ < previous)
        evaluatedUpTo_ = previous;

    takeInProfile();
    rememberStartAlerts();
    reportMissed(now);
    // Normally this one second; right after the clocks went forward, the span they skipped as well.
    if (second > evaluatedUpTo_) {
        clock = evaluate(evaluatedUpTo_, second) || clock;
        evaluatedUpTo_ = second;
        emit evaluated();
    }
    keep();
    if (clock)
        emit clockDue();
    plan();
    runQueue();
}

bool Scheduler::lookAtProfile(qint64 steadyMs) {
    const QString path = context_.state.profilePath();
    if (path != watch_.path())
        tornSinceMs_.reset();
    watch_.setPath(path);
    if (watch_.changedSinceLastLook()) {
        // A missing file is created empty by the reading, as every reader's open does.
        Refusable<ProfileBytes> profile = ProfileFile(context_.platform.files, path).readBytes();
        if (profile.refused()) {
            reading_ = ProfileBytes(); // no alerts
            tornSinceMs_.reset();
            watch_.forget(); // try again at the next wake
            return true;
        }
        reading_ = std::move(profile).value();
    }
    if (!reading_ || !readsTorn(*reading_)) {
        tornSinceMs_.reset();
        return true;
    }
    // Waited for from the first torn reading on, however often the writer starts again; once taken as it
    // is, a file that stays damaged is not waited for again until it has read whole.
    if (!tornSinceMs_)
        tornSinceMs_ = steadyMs;
    return steadyMs - *tornSinceMs_ >= TornWaitMs;
}

bool Scheduler::readsTorn(const ProfileBytes& profile) const {
    // Where alerts were: truncated and not written again yet, or written up to somewhere in its header.
    if (profile.data.size() < AlertRecord::Size)
        return alerts_.size() > 0;
    // Written up to somewhere before the end of its last alert.
    return profile.data.size() < ProfileBytes::offsetOf(profile.count());
}

void Scheduler::takeInProfile() {
    if (!reading_)
        return;
    // Only the alerts from the first changed one on are looked at again.
    alerts_ = alerts_.followedTo(std::move(*reading_));
    reading_.reset();
}

void Scheduler::planLook(const QDateTime& now, qint64 steadyMs) {
    // A change heard wakes it sooner.
    const qint64 ms = qBound<qint64>(0, *tornSinceMs_ + TornWaitMs - steadyMs, TornLookAgainMs);
    wakeIsEarly_ = false;
    plannedWake_ = now.addMSecs(ms);
    timer_->startIn(ms);
}

bool Scheduler::evaluate(const QDateTime& after, const QDateTime& upTo) {
    queue_.append(fired_.firstFirings(alerts_.dueWithin(after, upTo)));
    if (!clockOn_)
        return false;
    const QString& clockMinute = context_.state.ClockMinute;
    bool clock = false;
    for (QDateTime s = nextClockSecond(after, clockMinute); s.isValid() && s <= upTo;
         s = nextClockSecond(s, clockMinute))
        if (DueRules::clockDue(s, clockMinute) && fired_.clockFirstAt(s))
            clock = true;
    return clock;
}

QDateTime Scheduler::nextCandidateAfter(const QDateTime& second, bool* alertDue) const {
    QDateTime next = WallClockReadings::reading(second.date().addDays(1), QTime(0, 0)); // the date changes
    const auto alert = alerts_.nextDueSecond(second);
    if (alert && *alert < next)
        next = *alert;
    if (const QDateTime clock = nextClockSecond(second, context_.state.ClockMinute);
        clock.isValid() && clock < next)
        next = clock;
    if (alertDue)
        *alertDue = alert && *alert == next;
    return next;
}

void Scheduler::plan() {
    bool alertDue = false;
    const QDateTime next = nextCandidateAfter(evaluatedUpTo_, &alertDue);
    // The wake comes at the change of summer time on the way too: the readings jump there.
    const QDateTime now = context_.platform.clock.now();
    const WallClockReadings::Arrival arrival = WallClockReadings::arrivalOf(next, now);
    plannedWake_ = arrival.instant;
    // No margin after the second: the reading is cut to the millisecond and the timer never fires early,
    // so the wake comes within the second's first millisecond, not before it. One that did come early
    // (a clock set forward meanwhile by less than a jump) would only plan again.
    qint64 ms = now.msecsTo(plannedWake_);
    wakeIsEarly_ = isSignalConnected(QMetaMethod::fromSignal(&Scheduler::alertComing)) && alertDue &&
                   arrival.showsReading && ms > AlertComingAheadMs;
    if (wakeIsEarly_)
        ms -= AlertComingAheadMs;
    timer_->startIn(qMax<qint64>(0, ms));
}

void Scheduler::timerExpired() {
    if (!wakeIsEarly_) {
        wake();
        return;
    }
    wakeIsEarly_ = false;
    emit alertComing();
    if (active_)
        timer_->startIn(qMax<qint64>(0, context_.platform.clock.now().msecsTo(plannedWake_)));
}

void Scheduler::runQueue() {
    if (draining_)
        return; // the popup of an outer wake is open: its loop fires what waits when it closes
    draining_ = true;
    while (active_ && !queue_.isEmpty() && !firing_.popupOpen()) {
        const DueAlert alert = queue_.takeFirst();
        firing_.fire(alert);
    }
    draining_ = false;
}
