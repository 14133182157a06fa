/*
 * Lists one folder for the file chooser. It first makes the path absolute and clean, then opens it
 * with opendir only to get the system's error text on failure. After that, QDir lists the
 * sub-folders and the files, and the files are filtered by ChooserModes according to the chosen
 * pattern.
 */
#include "editor/chooserfolder.h"

#include "editor/choosermode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>

Refusable<ChooserFolder> ChooserFolder::read(const QString& path, Pattern pattern) {
    ChooserFolder listing;
    // A relative path resolves against the working folder; for example, "a/../b" becomes the
    // working folder followed by "/b".
    listing.folder = QDir::cleanPath(QDir(path).absolutePath());

    // Opened once by hand for the system's own description of why a folder cannot be listed.
    DIR* handle = ::opendir(QFile::encodeName(listing.folder).constData());
    // errno is read at once, before any other call can change it.
    if (!handle)
        return fileRefusal(systemErrorText(errno));
    ::closedir(handle);

    const QDir dir(listing.folder);
    const QDir::SortFlags byName = QDir::Name | QDir::IgnoreCase;
    // Sorting ignores case, so "b" comes after "A".
    listing.folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, byName);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, byName);
    for (const QFileInfo& file : files) {
        const bool wanted = pattern == Pattern::Programs
                                ? ChooserModes::isProgramFileName(file.fileName(), file.isExecutable())
                                : ChooserModes::isMediaFileName(file.fileName());
        if (wanted)
            listing.files.append(file.fileName());
    }
    return listing;
}

QString ChooserFolder::join(const QString& folder, const QString& name) {
    // "/" and "x" give "/x"; "/home" and "x" give "/home/x".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
