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

} // namespace BenchSupport
