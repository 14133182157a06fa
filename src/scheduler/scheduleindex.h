#pragma once

#include "scheduler/duealert.h"
#include "store/alertrecord.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <utility>
#include <vector>

// The alerts of the active profile as the scheduler holds them between two readings of the file: the
// records in file order, indexed by the minute of the day at whose first second each can be due, so that
// evaluating a second and finding the next one to wake for never walk through the whole profile.
class ScheduleIndex {
public:
    ScheduleIndex() = default;
    explicit ScheduleIndex(QList<AlertRecord> records);

    qsizetype size() const { return records_.size(); }

    // The alerts due at the second that begins at `second`, in file order.
    QList<DueAlert> dueAt(const QDateTime& second) const;

    // The first second after `after` and on its day at which an alert can be due; nothing when no alert
    // is left that day.
    std::optional<QDateTime> nextDueSecond(const QDateTime& after) const;

private:
    QList<AlertRecord> records_;
    std::vector<std::pair<int, int>> byMinute_; // (minute of the day, record index), sorted
};
