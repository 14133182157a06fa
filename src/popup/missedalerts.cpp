/*
 * Turns missed occurrences into rows for the missed-alerts list: the due second becomes a French
 * short date and an hours:minutes time, the stored message field is decoded, and the kind and text
 * are chosen from what it holds.
 */
#include "popup/missedalerts.h"

#include "platform/frenchdates.h"
#include "popup/popuptexts.h"
#include "store/messagecontent.h"

namespace MissedAlerts {

namespace {

// The short word shown in the Type column for a system action; None gives an empty string.
QString systemActionKind(MessageContent::SystemAction action) {
    switch (action) {
    case MessageContent::SystemAction::ShutDown:
        return QStringLiteral("Arrêt");
    case MessageContent::SystemAction::Restart:
        return QStringLiteral("Redémarrage");
    case MessageContent::SystemAction::Sleep:
        return QStringLiteral("Mise en veille");
    case MessageContent::SystemAction::Disconnect:
        return QStringLiteral("Déconnexion");
    case MessageContent::SystemAction::None:
        break;
    }
    return {};
}

} // namespace

MissedAlertRow rowOf(const ScheduleIndex::Occurrence& occurrence) {
    MissedAlertRow row;
    row.date = FrenchDates::shortDate(occurrence.second.date());
    row.time = FrenchDates::timeHoursMinutes(occurrence.second.time());
    const MessageContent content = MessageContent::decode(occurrence.alert.record.MessageField);
    row.text = content.text;
    // A system action's text is replaced by its full name, so the stored token never appears in
    // the list.
    if (content.isSystemAction()) {
        row.kind = systemActionKind(content.action);
        row.text = PopupTexts::systemActionName(content.action);
    } else if (content.kind == MessageContent::Kind::ProgramLaunch) {
        row.kind = QStringLiteral("Programme");
    } else if (content.kind == MessageContent::Kind::MediaLaunch) {
        row.kind = QStringLiteral("Média");
    } else {
        row.kind = QStringLiteral("Message");
    }
    return row;
}

// One row per occurrence, in the order given.
QList<MissedAlertRow> rowsOf(const QList<ScheduleIndex::Occurrence>& occurrences) {
    QList<MissedAlertRow> rows;
    rows.reserve(occurrences.size());
    for (const ScheduleIndex::Occurrence& occurrence : occurrences)
        rows.append(rowOf(occurrence));
    return rows;
}

} // namespace MissedAlerts
