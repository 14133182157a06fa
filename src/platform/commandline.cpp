/*
 * Turns an alert's command text into a program and its arguments. Text naming an existing file as
 * a whole is taken before any splitting, so a path with blanks works without quotes. Otherwise
 * split breaks the text on blanks, and double quotes group blanks into one argument.
 */
#include "platform/commandline.h"

#include <QFileInfo>

QStringList CommandLine::split(const QString& text) {
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool hasArgument = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            if (inQuotes && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                current += c; // "" inside quotes is a literal quote
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            // Setting the flag here keeps empty quotes as an empty argument: a "" b gives "a", ""
            // and "b".
            hasArgument = true;
        } else if (c.isSpace() && !inQuotes) {
            if (hasArgument)
                arguments.append(current);
            current.clear();
            hasArgument = false;
        } else {
            current += c;
            hasArgument = true;
        }
    }
    if (hasArgument)
        arguments.append(current);
    return arguments;
}

CommandLine CommandLine::resolve(const QString& text) {
    const QString trimmed = text.trimmed();
    CommandLine line;
    if (trimmed.isEmpty())
        return line;
    const QFileInfo whole(trimmed);
    if (whole.exists() && whole.isFile()) {
        line.kind = whole.isExecutable() ? Kind::Run : Kind::OpenWithDefault;
        line.program = trimmed;
        line.missingName = trimmed;
        return line;
    }
    QStringList parts = split(trimmed);
    if (parts.isEmpty())
        return line;
    line.kind = Kind::Run;
    line.program = parts.takeFirst();
    line.arguments = parts;
    // Example: "/opt/my tool/run -x" names no file, so the program is "/opt/my", but missingName
    // is the whole text.
    const bool unquotedPath =
        !trimmed.startsWith(QLatin1Char('"')) && line.program.contains(QLatin1Char('/'));
    line.missingName = unquotedPath ? trimmed : line.program;
    return line;
}
