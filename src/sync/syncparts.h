#pragma once

#include "sync/calendarwork.h"
#include "sync/davtransport.h"

#include <QString>
#include <QUrl>

#include <memory>

// The sync's parts as this user's session has them, made here and nowhere else: the transport to a server,
// the folder of a profile's sync lock and the secret store that keeps the accounts' passwords, put together
// into the calendar work. The window and the command line hand that work to the helper's process; the
// helper (`ilvane-calendar`) does it in its own. Tests make their parts from fakes instead
// (InProcessCalendarWork::Parts).
namespace SyncParts {

// Where the lock that keeps one writer of a profile's sync state lives (SyncLock): the user's private lock
// folder (LockPlace) for the profile's folder, the same for the program, the command line and the helper.
QString lockFolder(const QString& profilePath);

// The calendar work of the program and the command line: a helper process for each operation
// (HelperCalendarWork).
std::unique_ptr<CalendarWork> calendarWork();

// --- The helper's own: in the calendar work's library, which only the helper links. ---

// A transport over Qt Network for an account (NetworkDavTransport): its user name and password, given only
// to the origin of its address, and the way the server asked for them last time.
std::unique_ptr<DavTransport> transport(const QString& user, const QString& password, const QUrl& address,
                                        const QString& knownScheme);

// The calendar work done in this process, on the system's files and clock, the desktop's secret store, the
// transports and the lock folder above (InProcessCalendarWork).
std::unique_ptr<CalendarWork> inThisProcess();

} // namespace SyncParts
