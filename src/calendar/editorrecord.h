#pragma once

#include "platform/refusable.h"
#include "store/alertrecord.h"

#include <QString>

// Whether a record is one the alert editor could have saved: the only records a calendar may hand back
// as they are. The editor's own rules decide, as they do for scripts (ScriptedAlerts): the record's
// trimmed date, time and message must pass the editor's checks, and the row the editor's save makes of
// them must give the record's 314 bytes again. The message holds no control character but the editor's
// line breaks (carriage return + line feed) and tabs; a launch's path, typed on one line, holds none at
// all. Anything else (an impossible date, a hidden escape sequence, blanks before a weekday word) is a
// record no editor wrote.
namespace EditorRecord {

// The record the editor's save makes of a date, a time and a message (as "--ajouter" does), or why it
// refuses them, in French, the texts quoted with their control characters escaped.
Refusable<AlertRecord> saved(const QString& date, const QString& time, const QString& message);

// Whether the editor could have saved the record: refused with why it could not.
Done check(const AlertRecord& record);

} // namespace EditorRecord
