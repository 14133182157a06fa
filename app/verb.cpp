/*
 * Helpers the verbs share: refusing a stray argument, formatting an error line, and turning a
 * refusal into an answer with its exit code.
 */
#include "verb.h"

#include "terminallines.h"

#include "platform/terminaltext.h"

Refusal Verb::unexpected(const QString& argument) {
    return {QStringLiteral("argument inattendu « %1 »").arg(TerminalText::shown(argument))};
}

QString Verb::errorLine(const QString& program, const QString& text, const QStringList& items) {
    TerminalLines lines;
    // Only "\r\n" breaks the text into lines, and the program's name goes before the first of
    // them; TerminalLines escapes any other control character.
    const QStringList broken = text.split(QStringLiteral("\r\n"));
    lines << QStringLiteral("%1 : %2").arg(program, broken.first());
    for (const QString& line : broken.mid(1))
        lines << line;
    return lines.items(items).text();
}

Done Verb::check(const QCommandLineParser& parsed) const {
    if (!parsed.positionalArguments().isEmpty())
        return unexpected(parsed.positionalArguments().first());
    return {};
}

VerbAnswer Verb::refused(const QString& program, const Refusal& refusal) const {
    return {ExitCodes::of(refusal.cause, reach()), {}, errorLine(program, refusal.reason)};
}
