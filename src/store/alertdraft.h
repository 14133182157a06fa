#pragma once

#include "platform/refusable.h"
#include "store/alertrow.h"
#include "store/editorstate.h"

#include <QDate>
#include <QString>

// Turns the editor's state into the row that a save adds to the alert list.
namespace AlertDraft {

// The text stored in the message field: the message exactly as typed, or the launch prefix chosen by
// ChooserMode ("Exe" gives "Lancer:", anything else "Jouer:") followed by the trimmed path.
QString recordMessage(const EditorState& state);

// Whether the state can be saved: refused with the message of the first check that fails, in the order the
// user meets the inputs. A partly typed date or time, a message of blanks and an empty path all pass.
Done check(const EditorState& state);

// The row the save adds: date text, time text and record message. `today` fills "A une heure aujourd'hui".
AlertRow newRow(const EditorState& state, const QDate& today);

} // namespace AlertDraft
