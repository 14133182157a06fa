#pragma once

#include <QString>

// Where the program keeps its profiles and skins: $ILVANE_HOME when set, else the per-user data folder
// (~/.local/share/ilvane). The folder is created when missing.
namespace AppFolder {

// The folder as the system reports it: no "/" at the end, except for the root "/".
QString locate();
// The same folder ending in "/", the form in which paths are built from it.
QString withSeparator(const QString& folder);

} // namespace AppFolder
