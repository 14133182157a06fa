#pragma once

#include <QString>
#include <QStringList>

// How a command line of an alert is started, never through a shell:
// - the trimmed text names an existing executable file: run it, without arguments;
// - it names another existing file: open it with the desktop's default application;
// - otherwise it is split by the usual quoting rules and its head is run with the rest as arguments.
struct CommandLine {
    enum class Kind { Run, OpenWithDefault, Nothing };
    Kind kind = Kind::Nothing;
    QString program; // the executable, or the file to open
    QStringList arguments;
    // What a report names when the program cannot be found. A path with blanks written without quotes is
    // one path to whoever wrote it, so that is the whole text, not its first word; a program written in
    // quotes or called by its name alone is named as it was split.
    QString missingName;

    static CommandLine resolve(const QString& text);
    // Splits a text into arguments: blanks separate, double quotes group (a doubled quote inside quotes
    // stands for one), nothing else is special.
    static QStringList split(const QString& text);
};
