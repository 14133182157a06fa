#pragma once

#include "commandlineoptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <optional>

// "--exporter FICHIER.ics" and "--importer FICHIER.ics [--accepter-lancements]": the active profile's
// alerts to a calendar file and a calendar's alerts into the active profile, without starting the
// program. The active profile is the one the start-up would choose. A running program follows the
// profile file, so it needs no word.
//
// The import prints its plan before it writes: every alert it adds, every entry it leaves out with the
// reason. A calendar that would add launches of programs or files or system actions is refused unless
// "--accepter-lancements" says to take them. Everything printed that comes from outside (texts, paths,
// names) shows its control characters as visible escapes.
//
// Exit codes: 0 everything imported (exported); 3 some entries (alerts) left out, the others imported
// (exported); 2 nothing imported (a calendar refused whole, no entry that can become an alert, launches
// not accepted, more alerts than a profile holds) or the options misused; 1 a file could not be read or
// written.
namespace CalendarCommands {

QList<QCommandLineOption> options();

// The help's part on calendars: the commands and their exit codes.
QString help();

// Runs the command the parsed arguments ask for, if any: its answer ends the program.
std::optional<CommandLineOptions::Answer> run(const QCommandLineParser& parser, const QString& program);

} // namespace CalendarCommands
