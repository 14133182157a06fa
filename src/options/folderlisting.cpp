/*
 * Lists the visible, ordinary files of a folder for the options' file lists.
 */
#include "options/folderlisting.h"

#include <QDir>

namespace FolderListing {

QStringList files(const QString& folder, const QString& pattern) {
    // An empty folder lists nothing, because QDir treats an empty path as the current directory.
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    // QDir::Files without QDir::Hidden leaves out folders and hidden files; the sort ignores case.
    return dir.entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

bool hasOrdinaryFile(const QString& folder) {
    return !folder.isEmpty() && !QDir(folder).entryList(QDir::Files).isEmpty();
}

} // namespace FolderListing
