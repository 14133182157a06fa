#pragma once

#include "store/alertrecord.h"
#include "sync/caldavcollection.h"
#include "sync/reconciliation.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// An alert as one entry of a calendar server, both ways: the text Ilvane sends for an alert, and what an
// entry the server holds becomes here. The mapping is the calendar export's and import's; beside it, an
// entry carries the alert's place in the profile's order (X-ILVANE-ORDER).
namespace CalendarEntries {

inline constexpr const char* OrderProperty = "X-ILVANE-ORDER";

// The text of the alert's entry in this program's own form; nothing for a record that the editor could
// not have written.
std::optional<QByteArray> textOf(const AlertRecord& record, const QString& uid, qint64 order,
                                 const QDateTime& now);

// The text to send for a planned alert: this program's own form for an entry it wrote; for one another
// program wrote, that program's text changed in place, only in what changed here (the summary; the start,
// end and alarms moved together so that the alarm lands where the alert now comes; the repetition),
// everything else as it was. Nothing for a record that the editor could not have written.
std::optional<QByteArray> textToSend(const PlannedAlert& alert, const QDateTime& now);

// What an entry of the server becomes here: the alert (the record Ilvane wrote, byte for byte, unless
// another program changed its date, time, repetition or summary, whose fields then win; or the alert that
// another program's entry stands for), or why it stays on the server. A launch, a media file or a system
// action is never taken from a server; a cancelled event or a finished task is withdrawn.
RemoteVersion versionOf(const DavBody& body);

} // namespace CalendarEntries
