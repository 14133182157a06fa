#pragma once

#include <QString>

// Where the program keeps its profiles and skins: $ILVANE_HOME when set, else the per-user data folder
// (~/.local/share/ilvane, in the account's home when HOME is unset).
namespace AppFolder {

// The folder as the system reports it: no "/" at the end, except for the root "/". Empty when the user
// has no home: the program then keeps no files rather than put them at the root of the file system.
QString path();
// The same, created when missing.
QString locate();
// The folder ending in "/", the form in which paths are built from it; empty stays empty.
QString withSeparator(const QString& folder);

} // namespace AppFolder
