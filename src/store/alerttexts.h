#pragma once

#include "platform/refusable.h"
#include "store/alertrow.h"
#include "store/editorstate.h"

#include <QDate>
#include <QString>

// An alert given as its three texts, as scripts, the session bus and calendars give one: the date
// ("JJ/MM/AA", "Tous", a weekday word or "jours"), the time ("hh:mm" or "Start") and the record message (a
// message, or "Lancer:"/"Jouer:" followed by a path). They are read by the editor's rules: what the editor
// refuses is refused with the editor's message, and malformed texts are refused in French too, each text
// quoted with its control characters escaped.
namespace AlertTexts {

// The editor's message box holds at most this many characters.
inline constexpr int MaxMessageLength = 300;

// A message as the editor keeps it: every line break as carriage return + line feed.
QString withEditorLineBreaks(const QString& message);

// The editor state that the three texts stand for, or the refusal of a malformed text. Empty texts give
// empty boxes, which the editor's own checks then refuse.
Refusable<EditorState> editorState(const QString& date, const QString& time, const QString& message);

// The row that the editor's save adds for the three texts, or its refusal: a malformed text, the editor's
// checks, a message longer than the editor's box, characters that the profile cannot hold (a script cannot
// be asked whether "?" will do). `today` is the day of the save, as the editor's save knows it.
Refusable<AlertRow> savedRow(const QString& date, const QString& time, const QString& message,
                             const QDate& today);

} // namespace AlertTexts
