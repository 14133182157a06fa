#pragma once

#include "platform/refusable.h"

// The codes the command line ends with, the same for every verb (the README gives them verb by verb):
// 0 done; 1 nothing was wrong with what was asked, but it could not be done here now (a file could not be
// read or written, another writer holds the profile, the running program did not answer); 2 refused (the
// line, or what it asked); 3 the calendar server is away or refused, for a verb that waits on one, or a
// part done, for a verb that reports its parts (--importer, --exporter).
namespace ExitCodes {

constexpr int Done = 0;
constexpr int NotNow = 1;
constexpr int Refused = 2;
constexpr int Server = 3;
constexpr int Partly = 3;

// What a verb waits on, which tells what "out of reach" and "refused elsewhere" mean for it: the running
// program or the calendar helper on this computer, or the calendar server.
enum class Reach { ThisComputer, CalendarServer };

// The code a refusal ends a verb with: its cause, read in the table below.
//
//   cause          ThisComputer   CalendarServer
//   Refused        2              2
//   Confirmation   2              2
//   Busy           1              1
//   File           1              1
//   Temporary      1              3
//   Remote         2              3
int of(Refusal::Cause cause, Reach reach);

} // namespace ExitCodes
