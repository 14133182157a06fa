#include "options/startatlogin.h"

#include <QCoreApplication>

namespace StartAtLogin {

QString expectedEntry(const QString& programFolder) {
    QString folder = programFolder;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QStringLiteral("/ilvane");
}

QString expectedEntry() {
    return expectedEntry(QCoreApplication::applicationDirPath());
}

} // namespace StartAtLogin
