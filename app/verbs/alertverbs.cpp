#include "verbs/alertverbs.h"

#include "platform/terminaltext.h"

namespace AlertVerbs {

QString line(int index, const AlertRow& row) {
    return QStringLiteral("%1\t%2\n").arg(index).arg(TerminalText::shown(row.tooltip()));
}

VerbAnswer refused(const Refusal& refusal) {
    // The program's own line breaks are the terminal's; outside texts inside the reason are escaped already.
    QString reason = refusal.reason;
    reason.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return {refusal.temporary() ? 1 : 2, {}, QStringLiteral("ilvane : %1\n").arg(reason)};
}

} // namespace AlertVerbs
