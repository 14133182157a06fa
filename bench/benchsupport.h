#pragma once

#include "store/alertrow.h"

#include <QByteArray>
#include <QList>

// Profiles of a given size with a realistic mix of alerts, for the benchmarks.
namespace BenchSupport {

QList<AlertRow> sampleRows(int count);
QByteArray sampleProfileBytes(int count);

} // namespace BenchSupport
