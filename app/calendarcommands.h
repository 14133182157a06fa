#pragma once

#include "commandlineoptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <optional>

// "--exporter FICHIER.ics" and "--importer FICHIER.ics": the active profile's alerts to a calendar file
// and a calendar's alerts into the active profile, without starting the program. The active profile is
// the one the start-up would choose. A running program follows the profile file, so it needs no word.
namespace CalendarCommands {

QList<QCommandLineOption> options();

// Runs the command the parsed arguments ask for, if any: its answer ends the program. Exit codes: 0 done,
// 1 a file could not be read or written, 2 the calendar holds what an alert cannot (nothing imported)
// or the options were misused.
std::optional<CommandLineOptions::Answer> run(const QCommandLineParser& parser, const QString& program);

} // namespace CalendarCommands
