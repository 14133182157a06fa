#pragma once

#include "platform/refusable.h"

#include <QByteArray>
#include <QString>

// What is checked of a calendar's bytes before libical's parser sees them.
//
// The parser itself reads line by line, but it nests components as deep as the text nests BEGIN lines,
// and freeing or printing the tree it builds goes down that nesting by recursion: tens of thousands of
// nested components would overflow the stack. Real calendars nest three deep (a calendar, an event, its
// alarm; a calendar, a time zone, its rule), so a text nested deeper than MaxDepth is refused before any
// tree is built. The depth is counted as the parser counts it: the same line ends (line feeds; carriage
// returns alone after the last line feed), the same unfolding of continuation lines, the same "BEGIN"
// and "END" names (any case, blanks before the separator), the byte order mark skipped.
namespace CalendarPrescan {

inline constexpr int MaxDepth = 8;

// The deepest nesting of components that the parser would build from the text.
int depth(const QByteArray& text);

// Whether the text can be handed to the parser: refused with why not, in French.
Done check(const QByteArray& text);

} // namespace CalendarPrescan
