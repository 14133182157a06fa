#pragma once

#include "calendar/calendarimport.h"
#include "calendar/calendartransfer.h"
#include "platform/refusable.h"
#include "sync/syncstate.h"

#include <QString>
#include <QUrl>

#include <functional>

// One sync asked for.
struct SyncOrder {
    QString profilePath;
    bool allowManyDeletions = false; // the user confirmed a sync that deletes many alerts
};

// The work on calendars that the program does not do itself: reading and writing iCalendar files, the sync
// with a calendar server, and the account's password in the desktop's secret store. The program that lives
// in the tray hands it to a process of its own (HelperCalendarWork), so that nothing a server or a file
// sends grows or stops the program that fires the alerts, and the libraries that work needs are never
// loaded in it; that process does it in itself (InProcessCalendarWork), as the tests do.
//
// The operations that answer through a callback answer once, later, from the event loop; the others wait,
// the event loop turning meanwhile.
class CalendarWork {
public:
    using SyncDone = std::function<void(const Refusable<SyncResult>&)>;
    using Found = std::function<void(const Refusable<QUrl>&)>;
    using Answer = std::function<void(const Done&)>;

    virtual ~CalendarWork() = default;

    // One sync of the profile with its calendar (ProfileSync).
    virtual void sync(const SyncOrder& order, SyncDone done) = 0;

    // Keeps the profile in step with a calendar from now on: the calendar is looked for at the address (the
    // calendar itself, or a server where the one named after the profile is found or made), as the user
    // asked, and only once it is found is anything kept (SyncSettings::set): the address, the user name and
    // its password, the calendar found, which the answer gives. A password left empty keeps the one kept
    // before for the account.
    virtual void link(const QString& profilePath, const QString& address, const QString& user,
                      const QString& password, Found done) = 0;
    // The profile is no longer kept in step: its sync state and its password go.
    virtual void unlink(const QString& profilePath, Answer done) = 0;
    // Done when a secret store answers in this session, to keep a password in.
    virtual void secretStoreAvailable(Answer done) = 0;

    // A calendar file's import, planned (CalendarTransfer::planImport).
    virtual Refusable<CalendarImport::Plan> planImport(const QString& calendarPath) = 0;
    // A profile's alerts written to a calendar file (CalendarTransfer::exportProfile).
    virtual Refusable<CalendarTransfer::ExportReport> exportProfile(const QString& profilePath,
                                                                    const QString& calendarPath) = 0;
};
