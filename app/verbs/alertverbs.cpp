/*
 * Formats one alert as its number, a tab, then its tooltip text escaped for the terminal.
 */
#include "verbs/alertverbs.h"

#include "platform/terminaltext.h"

namespace AlertVerbs {

QString line(int index, const AlertRow& row) {
    return QStringLiteral("%1\t%2\n").arg(index).arg(TerminalText::shown(row.tooltip()));
}

} // namespace AlertVerbs
