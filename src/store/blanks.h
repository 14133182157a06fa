#pragma once

#include <QByteArrayView>
#include <QString>

// Texts of the records are trimmed of blanks (the space character) only: a line break or a tab at the
// end of a message belongs to the message.
namespace Blanks {

QString trim(const QString& text);
QString trimEnd(const QString& text);
// The same on a field's Windows-1252 bytes, where the blank is the one byte 0x20 and no other byte
// decodes to it.
QByteArrayView trim(QByteArrayView bytes);
// Left-aligned in a field of the given width: filled with blanks, or cut.
QString fit(const QString& text, int width);

} // namespace Blanks
