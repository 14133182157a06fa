#pragma once

#include "store/alertrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Clock;
class FileSystem;

// Today's alerts still to come: the records dated today whose time is later, as text, than the present
// minute. Start alerts, weekday alerts and daily alerts are never among them. Quitting from the main
// window asks for confirmation while any is left.
namespace TodayList {

// Whether a record counts at the given moment.
bool stillToCome(const AlertRecord& record, const QDateTime& now);
// The records that count, in file order, as stored.
QList<AlertRecord> select(const QList<AlertRecord>& records, const QDateTime& now);

} // namespace TodayList

// Reads the profile file and returns today's alerts still to come. A profile that cannot be read has none.
QList<AlertRecord> BuildTodayList(FileSystem& files, const QString& profilePath, const Clock& clock);
