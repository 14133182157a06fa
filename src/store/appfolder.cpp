#include "store/appfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace AppFolder {

QString locate() {
    QString folder = qEnvironmentVariable("ILVANE_HOME");
    if (folder.isEmpty())
        folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ilvane");
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    QDir().mkpath(folder);
    return folder;
}

QString withSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace AppFolder
