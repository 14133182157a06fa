#pragma once

#include <QString>

// The program's version as major, minor and revision numbers joined by points: "5.2.1".
namespace ProgramVersion {

inline QString text() {
    return QStringLiteral("%1.%2.%3")
        .arg(ILVANE_VERSION_MAJOR)
        .arg(ILVANE_VERSION_MINOR)
        .arg(ILVANE_VERSION_PATCH);
}

} // namespace ProgramVersion
