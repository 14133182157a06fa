/*
 * Counts, for each reading and each record's bytes, how many copies fired, so that a reading that
 * comes again fires nothing twice. firstFirings both filters and records what fires, while
 * dropFired only filters against what is already recorded. clockFirstAt does the same for the
 * clock window, with a set of readings. Before it records anything, each of the two recording
 * methods forgets what lies more than daysKept days before its reading.
 */
#include "scheduler/firingmemory.h"

QList<DueAlert> FiringMemory::firstFirings(const QList<ScheduleIndex::Occurrence>& due) {
    QList<DueAlert> first;
    if (due.isEmpty())
        return first;
    // The forgetting is measured from the reading of the first occurrence only.
    forgetLongBefore(due.first().second);
    std::map<Key, int> seen; // the n-th copy of a record at a reading fires when fewer than n did
    for (const ScheduleIndex::Occurrence& occurrence : due) {
        const Key key = keyOf(occurrence);
        // Example: a record held twice, where one copy already fired at this reading, gives copies
        // 1 and 2 with fired at 1. Only copy 2 fires, and fired becomes 2.
        const int copy = ++seen[key];
        int& fired = fired_[key];
        if (copy > fired) {
            fired = copy;
            first.append(occurrence.alert);
        }
    }
    return first;
}

void FiringMemory::dropFired(QList<ScheduleIndex::Occurrence>& occurrences) const {
    if (fired_.empty())
        return;
    std::map<Key, int> seen;
    occurrences.removeIf([&](const ScheduleIndex::Occurrence& occurrence) {
        const Key key = keyOf(occurrence);
        const auto fired = fired_.find(key);
        // The first n copies of a key are dropped when n copies fired at that reading; any later
        // copies stay.
        return fired != fired_.end() && ++seen[key] <= fired->second;
    });
}

bool FiringMemory::clockFirstAt(const QDateTime& reading) {
    forgetLongBefore(reading);
    return clock_.insert(reading).second;
}

FiringMemory::Key FiringMemory::keyOf(const ScheduleIndex::Occurrence& occurrence) {
    QByteArray bytes = occurrence.alert.record.toBytes();
    qsizetype length = bytes.size();
    // Records whose bytes differ only in trailing spaces share one key.
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    bytes.truncate(length);
    return {occurrence.second, bytes};
}

void FiringMemory::forgetLongBefore(const QDateTime& reading) {
    const QDateTime oldest = reading.addDays(-daysKept_);
    // The map is ordered by reading first, so the oldest entries lie at its beginning.
    while (!fired_.empty() && fired_.begin()->first.first < oldest)
        fired_.erase(fired_.begin());
    while (!clock_.empty() && *clock_.begin() < oldest)
        clock_.erase(clock_.begin());
}
