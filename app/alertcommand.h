#pragma once

#include "commandlineoptions.h"

// Does an alert command of the command line and gives the exit code. When the program runs for the same
// folder of profiles (it owns the session-bus name and says so), the command goes to it, so that its list
// and scheduler follow at once; otherwise the active profile's file is changed directly. Either way the
// same ScriptedAlerts does the work, so the file ends the same.
//
// Exit codes: 0 done; 2 refused (the reason in French on standard error, the file untouched); 1 the running
// program could not be reached.
namespace AlertCommand {

int run(const CommandLineOptions::AlertRequest& request, int argc, char* argv[]);

} // namespace AlertCommand
