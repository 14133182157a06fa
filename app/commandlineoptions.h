#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line: "--help" and "--version" answer in French and end the program; anything
// else the program does not know ends it with a French error. It is read before any window system is
// reached, so that these answers come without a display. Qt's own options (-platform, -style, ...) are
// left for QApplication. The calendar commands (calendarcommands.h) do their work and end the program.
namespace CommandLineOptions {

// What the command line asks before the program starts.
struct Answer {
    int exitCode = 0;
    QString output; // for standard output
    QString error;  // for standard error
};

// The answer that ends the program at once, or nothing when the program is to start.
std::optional<Answer> interpret(const QStringList& arguments, const QString& version);

// interpret() on the process's arguments, its answer printed: the exit code when the program is to end.
std::optional<int> answerEarly(int argc, char* argv[], const QString& version);

} // namespace CommandLineOptions
