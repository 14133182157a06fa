/*
 * Reads the user name from the effective user's password entry, else from $USER.
 */
#include "platform/systeminfo.h"

#include <pwd.h>
#include <unistd.h>

QString LinuxSystemInfo::userName() const {
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}
