#pragma once

#include <QString>
#include <QStringView>

#include <cstdio>

// Text from outside (a profile, a calendar, an argument) as a terminal shows it. A terminal obeys the
// control characters it is sent: a carriage return or an escape sequence inside an alert's text could
// hide what is printed before it or fake a line of the program's own. Every such character is printed as
// a visible escape instead: "\e", "\r", "\n", "\t", "\x00" ... for the controls of ASCII and Latin-1,
// "\u202E" for the characters that reorder or break the lines of a text. The rest stays as it is.
namespace TerminalText {

// The text with every control character written as its visible escape; a carriage return followed by a
// line feed, the way profiles keep a line break, is one "\n".
QString shown(QStringView text);

// Writes the program's own text, UTF-8, whole: a zero byte in it would not end it early.
void write(std::FILE* stream, const QString& text);

} // namespace TerminalText
