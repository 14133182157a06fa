#include "scheduler/scheduleindex.h"

#include "scheduler/duerules.h"
#include "store/blanks.h"

#include <algorithm>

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

std::optional<QDateTime> ScheduleIndex::nextDueSecond(const QDateTime& after) const {
    const QDate day = after.date();
    const QTime time = after.time();
    const int firstMinute = time.hour() * 60 + time.minute() + 1;
    const DueRules::DayTexts today(day);
    auto it = std::lower_bound(byMinute_.begin(), byMinute_.end(), firstMinute, ByMinute());
    for (; it != byMinute_.end(); ++it) {
        if (!today.matches(it->day))
            continue;
        const QDateTime candidate(day, QTime(it->minute / 60, it->minute % 60));
        // A minute that the change to summer time skips is no candidate.
        if (candidate.isValid() && candidate > after && candidate.time().minute() == it->minute % 60)
            return candidate;
    }
    return std::nullopt;
}
