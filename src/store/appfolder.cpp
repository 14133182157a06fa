/*
 * Finds the data folder from the environment or the user's data home, and gives it with or without
 * a trailing "/".
 */
#include "store/appfolder.h"

#include "platform/userfolders.h"

#include <QDir>

namespace AppFolder {

QString path() {
    QString folder = qEnvironmentVariable("ILVANE_HOME");
    if (folder.isEmpty()) {
        const QString dataHome = UserFolders::dataHome();
        if (dataHome.isEmpty())
            return {};
        folder = dataHome + QStringLiteral("/ilvane");
    }
    // A relative ILVANE_HOME is resolved against the current directory; cleanPath drops a trailing
    // "/" and resolves ".." parts.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString locate() {
    const QString folder = path();
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

QString withSeparator(const QString& folder) {
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace AppFolder
