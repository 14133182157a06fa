/*
 * Computes the text an autostart entry must name for this program. When the running folder is the
 * install folder and the PATH lookup finds that very file, the text is the bare program name.
 * Otherwise it is the full path of "ilvane" in the running folder. The shorter overloads fill in,
 * in turn, the build's install folder with the PATH lookup, and then the running program's folder.
 */
#include "options/startatlogin.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace StartAtLogin {

namespace {

const QString ProgramName = QStringLiteral("ilvane");

QString withoutTrailingSlash(QString folder) {
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

bool sameFile(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so two missing paths never count
    // as the same file.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString expectedEntry(const QString& programFolder, const QString& installedFolder,
                      const QString& foundOnPath) {
    const QString program = withoutTrailingSlash(programFolder) + QLatin1Char('/') + ProgramName;
    const bool installed = !installedFolder.isEmpty() && sameFile(withoutTrailingSlash(programFolder),
                                                                  withoutTrailingSlash(installedFolder));
    if (installed && !foundOnPath.isEmpty() && sameFile(foundOnPath, program))
        return ProgramName;
    return program;
}

QString expectedEntry(const QString& programFolder) {
    return expectedEntry(programFolder, QStringLiteral(ILVANE_INSTALL_BINDIR),
                         QStandardPaths::findExecutable(ProgramName));
}

QString expectedEntry() {
    return expectedEntry(QCoreApplication::applicationDirPath());
}

} // namespace StartAtLogin
