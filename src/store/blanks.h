#pragma once

#include <QString>

// Texts of the records are trimmed of blanks (the space character) only: a line break or a tab at the
// end of a message belongs to the message.
namespace Blanks {

QString trim(const QString& text);
QString trimEnd(const QString& text);
// Left-aligned in a field of the given width: filled with blanks, or cut.
QString fit(const QString& text, int width);

} // namespace Blanks
