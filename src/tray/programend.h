#pragma once

#include <QString>

// The program ends only when asked, and says why in one line on standard error ("ilvane: " and the
// reason), so that the log of the desktop session tells how it ended. The first reason given is the one
// written: what follows it (the event loop returning, a later request) is the same end seen from further
// along. A crash or a fatal message of Qt is written whenever it comes.
namespace ProgramEnd {

// The event loop stops only through request(): neither the last window closing nor the last of Qt's
// event-loop lockers going away ends it (Qt 6 then quits quietly, even when windows may close).
void onlyOnRequest();

// The ends that nobody asked for say so as well: a fatal message of Qt (its critical messages are written
// too), a crash, an exit() called from inside a library. Called first in main, before the application is
// made: Qt may give up while it connects to the display.
void reportUnaskedEnds();

// Says why, then leaves every running event loop; the program ends with the code 0.
void request(const QString& why);

// Whether request() was called: an end asked for while the start-up still runs (a stop signal while a
// start alert or a message box is up) must keep the main event loop from starting at all.
bool requested();

// Writes "ilvane: " and the reason on one line, unless a reason was written already.
void say(const QString& why);

} // namespace ProgramEnd
