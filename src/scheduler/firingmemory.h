#pragma once

#include "scheduler/duealert.h"
#include "scheduler/scheduleindex.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <map>
#include <set>
#include <utility>

// What fired in this run of the program, so that readings of the wall clock that come again (the clock set
// back, the hour that autumn repeats) fire nothing a second time: each alert at each reading, and each
// reading at which the clock window came up. An alert is known by its record's bytes, and counted: a
// profile may hold the same record twice, and each fires once.
//
// A run fires few alerts, so the memory keeps them all, except those more than `daysKept` days before the
// reading being evaluated: only a correction larger than that brings them again. What lies after that
// reading (what fired while the clock was ahead) is kept however far ahead it is.
class FiringMemory {
public:
    explicit FiringMemory(int daysKept) : daysKept_(daysKept) {}

    // Of these alerts, due at their readings, those that have not fired yet at them, in the same order;
    // from now on they count as fired. An alert counts from the moment it is due, so that one waiting for
    // a popup to close is not due a second time when its reading comes again meanwhile.
    QList<DueAlert> firstFirings(const QList<ScheduleIndex::Occurrence>& due);
    // Takes out of the list the alerts that fired at their readings.
    void dropFired(QList<ScheduleIndex::Occurrence>& occurrences) const;

    // Whether the clock window comes up at this reading for the first time in the run; from now on it has.
    bool clockFirstAt(const QDateTime& reading);

private:
    using Key = std::pair<QDateTime, QByteArray>; // the reading, the record's bytes
    static Key keyOf(const ScheduleIndex::Occurrence& occurrence);
    void forgetLongBefore(const QDateTime& reading);

    int daysKept_;
    std::map<Key, int> fired_; // how many of that record fired at that reading
    std::set<QDateTime> clock_;
};
