#include "scheduler/scheduleindex.h"

#include "scheduler/duerules.h"

#include <algorithm>

ScheduleIndex::ScheduleIndex(QList<AlertRecord> records) : records_(std::move(records)) {
    for (int i = 0; i < records_.size(); ++i) {
        const int minute = DueRules::dueMinute(records_.at(i));
        if (minute >= 0)
            byMinute_.emplace_back(minute, i);
    }
    std::sort(byMinute_.begin(), byMinute_.end());
}

QList<DueAlert> ScheduleIndex::dueAt(const QDateTime& second) const {
    QList<DueAlert> due;
    const QTime time = second.time();
    if (time.second() != 0)
        return due;
    const int minute = time.hour() * 60 + time.minute();
    auto it = std::lower_bound(byMinute_.begin(), byMinute_.end(), std::make_pair(minute, 0));
    for (; it != byMinute_.end() && it->first == minute; ++it)
        if (auto alert = DueRules::atSecond(records_.at(it->second), second))
            due.append(*alert);
    return due;
}

std::optional<QDateTime> ScheduleIndex::nextDueSecond(const QDateTime& after) const {
    const QDate day = after.date();
    const QTime time = after.time();
    const int firstMinute = time.hour() * 60 + time.minute() + 1;
    auto it = std::lower_bound(byMinute_.begin(), byMinute_.end(), std::make_pair(firstMinute, 0));
    for (; it != byMinute_.end(); ++it) {
        if (!DueRules::dayMatches(records_.at(it->second), day))
            continue;
        const QDateTime candidate(day, QTime(it->first / 60, it->first % 60));
        // A minute that the change to summer time skips is no candidate.
        if (candidate.isValid() && candidate > after && candidate.time().minute() == it->first % 60)
            return candidate;
    }
    return std::nullopt;
}
