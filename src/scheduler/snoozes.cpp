/*
 * Keeps the snoozed alerts in pending_, ordered by due moment, writes them to the snooze file
 * after each change, and fires each through AlertFiring once its UTC moment has passed. snooze
 * inserts and plans; start loads the file on its first call and wakes at once; wake takes due
 * snoozes from the front while no popup is open, drops those whose alert its profile no longer
 * holds, then plan sets the timer for the first one left. An open popup halts the loop, and
 * alertPopupClosed resumes it.
 */
#include "scheduler/snoozes.h"

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/wallclockwatch.h"
#include "scheduler/alertfiring.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/blanks.h"
#include "store/profilefile.h"

#include <algorithm>

namespace {

// Fields are compared without their trailing blanks, so a record saved again with other padding
// still counts as the same alert.
bool sameAlert(const AlertRecord& a, const AlertRecord& b) {
    return Blanks::trimEnd(a.DateField) == Blanks::trimEnd(b.DateField) &&
           Blanks::trimEnd(a.TimeField) == Blanks::trimEnd(b.TimeField) &&
           Blanks::trimEnd(a.MessageField) == Blanks::trimEnd(b.MessageField);
}

} // namespace

Snoozes::Snoozes(AppContext& context, AlertFiring& firing, std::unique_ptr<WakeTimer> timer, QObject* parent)
    : QObject(parent), context_(context), firing_(firing), timer_(std::move(timer)) {
    if (!timer_)
        timer_ = std::make_unique<PreciseWakeTimer>();
    connect(timer_.get(), &WakeTimer::timeout, this, &Snoozes::wake);
    // The timer sleeps with the machine; a snooze due meanwhile comes at the resume.
    connect(&context_.platform.wallClockWatch, &WallClockWatch::jumped, this, &Snoozes::wake);
}

Snoozes::~Snoozes() = default;

QString Snoozes::filePath() const {
    return context_.state.AppFolder + SnoozeFile::FileName;
}

void Snoozes::save() {
    // A failed write is not reported: the snooze still comes while the program runs.
    (void)SnoozeFile(context_.platform.files, filePath()).write(pending_);
}

void Snoozes::snooze(const AlertRecord& record, int minutes) {
    // The moment is UTC now plus minutes times 60 seconds, widened to qint64 first: 10 minutes
    // asked at 12:00:00Z gives 12:10:00Z. The profile is the one active when snoozed.
    Snooze snooze{context_.platform.clock.now().toUTC().addSecs(qint64(minutes) * 60),
                  context_.state.ProfileFileName, record};
    // upper_bound places it after every snooze with the same moment, so equal moments keep the
    // order they were made in.
    const auto later = std::upper_bound(pending_.begin(), pending_.end(), snooze.dueAt,
                                        [](const QDateTime& at, const Snooze& s) { return at < s.dueAt; });
    pending_.insert(later, snooze);
    save();
    plan();
}

void Snoozes::start() {
    if (!loaded_) {
        loaded_ = true;
        // Read only on the first start; stable_sort keeps file order among equal moments, and
        // these go ahead of anything snoozed before this start.
        QList<Snooze> stored = SnoozeFile(context_.platform.files, filePath()).read();
        std::stable_sort(stored.begin(), stored.end(),
                         [](const Snooze& a, const Snooze& b) { return a.dueAt < b.dueAt; });
        pending_ = stored + pending_;
    }
    active_ = true;
    timer_->startIn(0);
}

void Snoozes::stop() {
    active_ = false;
    timer_->stop();
}

void Snoozes::alertPopupClosed() {
    if (active_ && !pending_.isEmpty())
        timer_->startIn(0);
}

bool Snoozes::stillStored(const Snooze& snooze) const {
    const Refusable<ProfileContents> contents =
        ProfileFile(context_.platform.files, context_.state.AppFolder + snooze.profile).readIfPresent();
    // A profile that cannot be read now does not cancel the snooze.
    if (contents.refused())
        return true; // unreadable for now: not known to be deleted
    return std::any_of(contents->records.begin(), contents->records.end(),
                       [&](const AlertRecord& record) { return sameAlert(record, snooze.record); });
}

void Snoozes::wake() {
    // firing_now_ keeps a call that comes while fire runs from entering the loop again.
    if (!active_ || firing_now_)
        return;
    firing_now_ = true;
    while (active_ && !pending_.isEmpty() && !firing_.popupOpen() &&
           pending_.first().dueAt <= context_.platform.clock.now().toUTC()) {
        // Removed and saved before it fires, so it is not stored any more once shown.
        const Snooze due = pending_.takeFirst();
        save();
        if (!stillStored(due))
            continue;
        DueAlert alert;
        alert.record = due.record;
        alert.hideCommand2 = true;
        alert.snoozed = true;
        firing_.fire(alert);
    }
    firing_now_ = false;
    plan();
}

void Snoozes::plan() {
    if (!active_ || pending_.isEmpty()) {
        timer_->stop();
        return;
    }
    const qint64 ms = context_.platform.clock.now().msecsTo(pending_.first().dueAt);
    // While overdue behind an open popup, a zero timer would only wake to find it still open.
    if (ms <= 0 && firing_.popupOpen()) {
        timer_->stop(); // it comes when the popup closes
        return;
    }
    timer_->startIn(qMax<qint64>(0, ms));
}
