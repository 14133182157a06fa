/*
 * Finds the sample skins that come with the program and copies them into a new user's application
 * folder. folderFor prefers the installed data folder and falls back to the source skins only when
 * the program runs inside its build tree. seed takes the folder folderFor returns, writes each
 * skin into a staging folder and then makes it the skin folder with one rename.
 */
#include "store/sampleskins.h"

#include "platform/filesystem.h"
#include "store/appfolder.h"

#include <QDir>

namespace SampleSkins {

namespace {

const QStringList SkinPattern{QStringLiteral("*.drs")};

// True when the folder holds at least one regular file matching *.drs; a folder that does not
// exist lists nothing and so counts as holding none.
bool holdsSkins(const QString& folder) {
    return !QDir(folder).entryList(SkinPattern, QDir::Files).isEmpty();
}

// Compares canonical paths, so links and ".." are resolved first; canonicalPath is empty for a
// path that does not exist, which makes the answer false. The added "/" keeps a sibling such as
// "/build2" from passing as inside "/build".
bool isInside(const QString& path, const QString& folder) {
    const QString canonicalFolder = QDir(folder).canonicalPath();
    const QString canonicalPath = QDir(path).canonicalPath();
    return !canonicalFolder.isEmpty() && !canonicalPath.isEmpty() &&
           (canonicalPath == canonicalFolder || canonicalPath.startsWith(canonicalFolder + QLatin1Char('/')));
}

} // namespace

QString folderFor(const QString& programFolder) {
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/" ILVANE_DATA_FROM_BIN "/ilvane/skins"));
    if (holdsSkins(installed))
        return installed;
    const QString source = QStringLiteral(ILVANE_SOURCE_SKINS);
    if (isInside(programFolder, QStringLiteral(ILVANE_BUILD_TREE)) && holdsSkins(source))
        return source;
    return {};
}

void seed(FileSystem& files, const QString& appFolder, const QString& samples) {
    const QString folder = AppFolder::withSeparator(appFolder);
    const QString skinFolder = folder + QStringLiteral("skin");
    // An empty samples folder is what folderFor returns when it found none.
    if (samples.isEmpty() || files.exists(skinFolder))
        return;
    const QDir sampleFolder(samples);
    // Sorted by name, so the copies are always made in the same order.
    const QStringList skins = sampleFolder.entryList(SkinPattern, QDir::Files, QDir::Name);
    if (skins.isEmpty())
        return;

    // A staging folder left by an interrupted copy is started afresh.
    QDir staging(folder + QStringLiteral(".skin.new"));
    staging.removeRecursively();
    if (!QDir().mkdir(staging.path()))
        return;
    for (const QString& skin : skins) {
        const Refusable<QByteArray> sample = files.readAll(sampleFolder.filePath(skin));
        if (sample.refused() || files.writeAtomically(staging.filePath(skin), *sample).refused()) {
            staging.removeRecursively();
            return;
        }
    }
    // A skin folder made meanwhile (by the user) wins: the rename fails on one that holds anything.
    if (files.rename(staging.path(), skinFolder).refused())
        staging.removeRecursively();
}

} // namespace SampleSkins
