#pragma once

#include "platform/filesystem.h"

#include <QString>
#include <QStringList>

// What the file chooser shows of one folder: its sub-folders and the files of the chosen kind, hidden
// ones included, each list sorted by name.
struct ChooserFolder {
    enum class Pattern { Programs, Media };

    QString folder; // absolute, without "." or ".." parts
    QStringList folders;
    QStringList files;

    // The folder's listing, or the system's reason why it cannot be listed.
    static Refusable<ChooserFolder> read(const QString& path, Pattern pattern);

    // A file's full path: the folder, a "/" unless the folder already ends with one, the name.
    static QString join(const QString& folder, const QString& name);
};
