/*
 * Builds this session's sync parts: the lock folder from the effective user and the profile's
 * folder, and calendar work done through helper processes.
 */
#include "sync/syncparts.h"

#include "platform/lockplace.h"
#include "sync/helpercalendarwork.h"

#include <QFileInfo>

#include <unistd.h>

namespace SyncParts {

QString lockFolder(const QString& profilePath) {
    return LockPlace::forUser(::geteuid(), QFileInfo(profilePath).absolutePath());
}

std::unique_ptr<CalendarWork> calendarWork() {
    return std::make_unique<HelperCalendarWork>();
}

} // namespace SyncParts
