/*
 * Sorts files into the chooser's kinds by their name endings. Note that the chosen path's mode and
 * the program list use different rules.
 */
#include "editor/choosermode.h"

#include <QStringList>

namespace ChooserModes {

// Any path ending in those three characters counts, with or without a dot: "annexe" gives Exe,
// while "run.Exe", when not executable, gives Music.
QString forChosenPath(const QString& path, bool namesExecutableFile) {
    // Case matters here: "Exe" at the end is neither "exe" nor "EXE".
    if (path.endsWith(QStringLiteral("exe")) || path.endsWith(QStringLiteral("EXE")) || namesExecutableFile)
        return Exe;
    return Music;
}

// Unlike forChosenPath, this test ignores case and needs the dot.
bool isProgramFileName(const QString& fileName, bool executable) {
    return executable || fileName.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive);
}

bool isMediaFileName(const QString& fileName) {
    // The suffix list is built once, on the first call.
    static const QStringList suffixes{QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".avi"),
                                      QStringLiteral(".mp2"), QStringLiteral(".wma"), QStringLiteral(".wmv")};
    for (const QString& suffix : suffixes)
        if (fileName.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace ChooserModes
