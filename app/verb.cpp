#include "verb.h"

#include "platform/terminaltext.h"

Refusal Verb::unexpected(const QString& argument) {
    return {QStringLiteral("argument inattendu « %1 »").arg(TerminalText::shown(argument))};
}

Done Verb::check(const QCommandLineParser& parsed) const {
    if (!parsed.positionalArguments().isEmpty())
        return unexpected(parsed.positionalArguments().first());
    return {};
}
