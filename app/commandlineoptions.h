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

// --- Alert commands: --ajouter, --liste, --supprimer ---

// An alert command of the command line: the program does it on the active profile and ends, without any
// window (AlertCommand).
struct AlertRequest {
    enum class Kind { Add, List, Remove };
    Kind kind = Kind::List;
    QString date;    // Add
    QString time;    // Add
    QString message; // Add: the record message, "Lancer:" or "Jouer:" + path for a launch
    int index = 0;   // Remove: the alert's number as the list gives it, from 1
};

// The alert command that arguments accepted by interpret() ask for; nothing when they ask none.
std::optional<AlertRequest> alertRequest(const QStringList& arguments);

// The process's arguments, as the program reads them.
QStringList argumentsOf(int argc, char* argv[]);

// interpret() on the process's arguments, its answer printed: the exit code when the program is to end.
std::optional<int> answerEarly(int argc, char* argv[], const QString& version);

} // namespace CommandLineOptions
