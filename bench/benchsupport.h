#pragma once

#include "store/alertrow.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// Profiles of a given size with a realistic mix of alerts, for the benchmarks.
namespace BenchSupport {

QList<AlertRow> sampleRows(int count);
QByteArray sampleProfileBytes(int count);
// The same mix without start alerts (no popup at start), none of them due from a minute before `now` to
// `quietMinutes` minutes after it.
QList<AlertRow> quietRows(int count, const QDateTime& now, int quietMinutes);
// Message alerts at a date and time, each on its own day and minute from the day after `today` on: the
// alerts that travel to a calendar, all different.
QList<AlertRow> datedRows(int count, const QDate& today);

} // namespace BenchSupport
