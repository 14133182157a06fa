#pragma once

#include "scheduler/scheduleindex.h"

#include <QList>
#include <QString>

// How a missed alert is listed in the window of missed alerts: the day and the time it fell due, what
// kind of alert it is, and its message, file or action. A launch or a system action is only listed:
// nothing is started late.
struct MissedAlertRow {
    QString date; // "dd/mm/yy"
    QString time; // "hh:nn"
    QString kind; // "Message", "Programme", "Média", "Arrêt", ...
    QString text;

    bool operator==(const MissedAlertRow&) const = default;
};

namespace MissedAlerts {

inline const QString Title = QStringLiteral("Ilvanes manquées");

MissedAlertRow rowOf(const ScheduleIndex::Occurrence& occurrence);
QList<MissedAlertRow> rowsOf(const QList<ScheduleIndex::Occurrence>& occurrences);

} // namespace MissedAlerts
