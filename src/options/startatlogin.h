#pragma once

#include <QString>

// Start at log-in: the program that the desktop's autostart entry must name for Ilvane to start with the
// session. It is "ilvane" in the folder of the running program, whatever the running file is called, so
// that the entry is compared with one exact text.
namespace StartAtLogin {

QString expectedEntry(const QString& programFolder);
// The entry for the running program (QCoreApplication::applicationDirPath()).
QString expectedEntry();

} // namespace StartAtLogin
