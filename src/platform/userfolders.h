#pragma once

#include <QByteArray>
#include <QString>

// The user's own folders, as the XDG base-directory and user-dirs conventions name them. None is ever the
// root of the file system: without a home, a folder is unknown (empty) and nothing is written there.
namespace UserFolders {

// The home folder: $HOME, else (unset, relative or "/") the folder of the account's entry in the password
// database; empty when neither names one.
QString home();
// The same choice between the environment's home and the account's.
QString chooseHome(const QString& environment, const QString& account);

// $XDG_CONFIG_HOME when it is an absolute path, else the home's ".config"; empty without a home.
QString configHome();
// $XDG_DATA_HOME when it is an absolute path, else the home's ".local/share"; empty without a home.
QString dataHome();
// A base folder: the environment's value when absolute, else `underHome` in the home, else nothing.
QString baseFolder(const QString& environment, const QString& home, const QString& underHome);

// The user folder of a kind ("DESKTOP", "DOCUMENTS") that the user-dirs file names (its content
// `userDirs`, lines such as XDG_DESKTOP_DIR="$HOME/Bureau"); when it names none, `fallback` in the home.
// Empty when the folder is unknown.
QString userDirectory(const QByteArray& userDirs, const QString& kind, const QString& home,
                      const QString& fallback);

} // namespace UserFolders
