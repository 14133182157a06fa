#include "scheduler/scheduleindex.h"

#include "scheduler/duerules.h"
#include "store/blanks.h"

#include <algorithm>
#include <utility>

ScheduleIndex::ScheduleIndex(const QList<AlertRecord>& records) : size_(records.size()) {
    for (const AlertRecord& record : records) {
        const int minute = DueRules::dueMinute(record);
        if (minute < 0)
            continue;
        byMinute_.push_back({minute, int(timed_.size()), Blanks::trimEnd(record.DateField)});
        timed_.append(record);
    }
    std::stable_sort(byMinute_.begin(), byMinute_.end(),
                     [](const Entry& a, const Entry& b) { return a.minute < b.minute; });
}

namespace {

struct ByMinute {
    template <typename Entry> bool operator()(const Entry& entry, int minute) const {
        return entry.minute < minute;
    }
};

} // namespace

QList<DueAlert> ScheduleIndex::dueAt(const QDateTime& second) const {
    QList<DueAlert> due;
    const QTime time = second.time();
    if (time.second() != 0)
        return due;
    const int minute = time.hour() * 60 + time.minute();
    auto it = std::lower_bound(byMinute_.begin(), byMinute_.end(), minute, ByMinute());
    for (; it != byMinute_.end() && it->minute == minute; ++it)
        if (auto alert = DueRules::atSecond(timed_.at(it->timed), second))
            due.append(*alert);
    return due;
}

std::vector<ScheduleIndex::Found> ScheduleIndex::findWithin(const QDateTime& after,
                                                            const QDateTime& upTo) const {
    std::vector<Found> found; // in the order of their seconds
    for (QDate day = after.date(); day.isValid() && day <= upTo.date(); day = day.addDays(1)) {
        // A minute is in the span when its first second is.
        const int firstMinute =
            day == after.date() ? after.time().hour() * 60 + after.time().minute() + 1 : 0;
        const int lastMinute =
            day == upTo.date() ? upTo.time().hour() * 60 + upTo.time().minute() : 24 * 60 - 1;
        auto it = std::lower_bound(byMinute_.begin(), byMinute_.end(), firstMinute, ByMinute());
        for (; it != byMinute_.end() && it->minute <= lastMinute; ++it) {
            const QDateTime second(day, QTime(it->minute / 60, it->minute % 60), after.timeSpec());
            if (auto alert = DueRules::atSecond(timed_.at(it->timed), second))
                found.push_back({it->timed, {second, std::move(*alert)}});
        }
    }
    return found;
}

QList<DueAlert> ScheduleIndex::dueWithin(const QDateTime& after, const QDateTime& upTo) const {
    std::vector<Found> found = findWithin(after, upTo);
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.place < b.place; });
    QList<DueAlert> due;
    due.reserve(qsizetype(found.size()));
    for (Found& f : found)
        due.append(std::move(f.occurrence.alert));
    return due;
}

QList<ScheduleIndex::Occurrence> ScheduleIndex::occurrencesWithin(const QDateTime& after,
                                                                  const QDateTime& upTo) const {
    std::vector<Found> found = findWithin(after, upTo);
    // Within one minute the index keeps file order already; the days come in order.
    QList<Occurrence> occurrences;
    occurrences.reserve(qsizetype(found.size()));
    for (Found& f : found)
        occurrences.append(std::move(f.occurrence));
    return occurrences;
}

std::optional<QDateTime> ScheduleIndex::nextDueSecond(const QDateTime& after) const {
    const QDate day = after.date();
    const QTime time = after.time();
    const int firstMinute = time.hour() * 60 + time.minute() + 1;
    const DueRules::DayTexts today(day);
    auto it = std::lower_bound(byMinute_.begin(), byMinute_.end(), firstMinute, ByMinute());
    for (; it != byMinute_.end(); ++it) {
        if (!today.matches(it->day))
            continue;
        const QTime minute(it->minute / 60, it->minute % 60);
        const QDateTime candidate(day, minute, after.timeSpec());
        // Given a local time rather than a reading, a minute that summer time skips is no candidate.
        if (candidate.isValid() && candidate > after && candidate.time() == minute)
            return candidate;
    }
    return std::nullopt;
}
