#pragma once

#include <QString>
#include <QStringList>

// What the file lists of the options show: the ordinary, visible files of one folder.
namespace FolderListing {

// The names of the files matching a pattern such as "*.dvk" (without regard to case), sorted by name
// without regard to case. Folders and hidden files are left out. A missing folder lists nothing.
QStringList files(const QString& folder, const QString& pattern);

// Whether the folder holds at least one ordinary file that is not hidden, whatever its name.
bool hasOrdinaryFile(const QString& folder);

} // namespace FolderListing
