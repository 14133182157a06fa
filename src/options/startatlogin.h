#pragma once

#include <QString>

// Start at log-in: the program that the desktop's autostart entry must name for Ilvane to start with the
// session, one exact text that the entry is compared with. It is "ilvane" in the folder of the running
// program, whatever the running file is called; the installed program is named by "ilvane" alone, as its
// desktop entry names it, so that the entry outlives a move of the installation within the PATH.
namespace StartAtLogin {

// The entry for the program in `programFolder`: "ilvane" alone when that folder is `installedFolder` and
// "ilvane" looked up on the PATH is `foundOnPath`, the same file; else the program's full path.
QString expectedEntry(const QString& programFolder, const QString& installedFolder,
                      const QString& foundOnPath);
// The same, with the folder where this build installs the program and the PATH of this session.
QString expectedEntry(const QString& programFolder);
// The entry for the running program (QCoreApplication::applicationDirPath()).
QString expectedEntry();

} // namespace StartAtLogin
