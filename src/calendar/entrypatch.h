#pragma once

#include "platform/refusable.h"
#include "store/alertrecord.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

// An entry another calendar program wrote, changed in place for an alert changed here: only what the
// alert changed changes in it, so that the other program's event stays as it made it.
//
// - The message: the summary (the alarm's description too, when it said the same).
// - The date and time: the alert comes at the entry's earliest alarm, or at its start without one. The
//   start, the end or due time, and alarms at fixed moments all move by the same amount, in their own time
//   zones and forms (a date stays a date), so that the alarm lands where the alert now comes; an all-day
//   event moved by part of a day keeps its day and moves its alarms instead, and one without an alarm gets
//   one for a time of day.
// - The repetition: every week on another day, every day, or none.
// Everything else stays: DTEND or DURATION, the kind of dates, TZID, the alarms' offsets, attendees,
// categories, descriptions, properties this program does not know. The result is read back: it must give
// `to` exactly, or the change is refused (the caller then writes the entry in its own form).
namespace EntryPatch {

Refusable<QByteArray> apply(const QByteArray& text, const AlertRecord& from, const AlertRecord& to,
                            std::optional<qint64> order, const QDateTime& now);

} // namespace EntryPatch
