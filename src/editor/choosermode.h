#pragma once

#include <QString>

// ChooserMode, the kind of file a launch alert starts: "Exe" runs it as a program ("Lancer:"), "Music"
// hands it to the media player ("Jouer:").
namespace ChooserModes {

inline const QString Exe = QStringLiteral("Exe");
inline const QString Music = QStringLiteral("Music");

// The mode of a path chosen in the file chooser: "Exe" when its last three characters are "exe" or "EXE"
// or when it names an executable file, "Music" in every other case (an empty path included).
QString forChosenPath(const QString& path, bool namesExecutableFile);

// The file chooser's two lists: programs (executable files and "*.exe") and media files.
bool isProgramFileName(const QString& fileName, bool executable);
bool isMediaFileName(const QString& fileName);

} // namespace ChooserModes
