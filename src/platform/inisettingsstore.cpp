/*
 * Maps registry-style paths onto files. Three fixed paths go to the autostart file and the XDG
 * user-dirs file. Any other path is split by SettingsPath into a root, a key and a name, and
 * fileForRoot turns the root into one of three INI files that IniSettingsFile reads or edits.
 * Writes and removes first take a ".lock" file beside the data file, then re-read, edit and write
 * the file atomically while holding it. Reads take no lock.
 */
#include "platform/inisettingsstore.h"

#include "platform/autostartentry.h"
#include "platform/filesystem.h"
#include "platform/inisettingsfile.h"
#include "platform/settingspath.h"
#include "platform/userfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>

namespace {

// These paths are matched with samePath, so any letter case of them matches.
const QString runEntryPath =
    QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Ilvane");
const QString desktopFolderPath =
    QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\shell "
                   "folders\\Desktop");
const QString documentsFolderPath =
    QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\shell "
                   "folders\\Personal");

bool samePath(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Serialises read-modify-write cycles of one settings file between running programs.
class FileLock {
public:
    // The lock file sits beside the settings file, e.g. user.ini.lock.
    explicit FileLock(const QString& path) : lock_(path + QStringLiteral(".lock")) {
        // A lock file more than 10000 ms old counts as stale and may be taken over.
        lock_.setStaleLockTime(10000);
        // Waits up to 5000 ms. On failure locked_ stays false, and the callers then give up
        // without touching the file.
        locked_ = lock_.tryLock(5000);
    }
    bool locked() const { return locked_; }

private:
    QLockFile lock_;
    bool locked_ = false;
};

} // namespace

IniSettingsStore::Locations IniSettingsStore::Locations::fromEnvironment() {
    const QString configHome = UserFolders::configHome();
    QString machineConfig = QStringLiteral("/etc/xdg");
    // The first absolute entry wins. Relative and empty entries are skipped, and an unset variable
    // splits into one empty string, so /etc/xdg stays. "rel:/opt/xdg:/etc/xdg" gives /opt/xdg.
    for (const QString& folder : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'))) {
        if (QDir::isAbsolutePath(folder)) {
            machineConfig = folder;
            break;
        }
    }
    Locations locations;
    locations.machineFile = machineConfig + QStringLiteral("/ilvane/machine.ini");
    // The machine file is still set. The user paths stay empty, so fileForRoot hands those roots
    // an empty file and read, write and remove refuse them.
    if (configHome.isEmpty())
        return locations;
    locations.userFile = configHome + QStringLiteral("/ilvane/user.ini");
    locations.classesFile = configHome + QStringLiteral("/ilvane/classes.ini");
    locations.autostartFile = configHome + QStringLiteral("/autostart/ilvane.desktop");
    locations.userDirsFile = configHome + QStringLiteral("/user-dirs.dirs");
    locations.home = UserFolders::home();
    return locations;
}

IniSettingsStore::IniSettingsStore(FileSystem& files, Locations locations)
    : files_(files), locations_(std::move(locations)) {}

// An unknown root gives an empty string, which each caller treats as a refusal.
QString IniSettingsStore::fileForRoot(const QString& root) const {
    if (samePath(root, QStringLiteral("HKEY_CURRENT_USER")))
        return locations_.userFile;
    if (samePath(root, QStringLiteral("HKEY_CLASSES_ROOT")))
        return locations_.classesFile;
    if (samePath(root, QStringLiteral("HKEY_LOCAL_MACHINE")))
        return locations_.machineFile;
    return {};
}

std::optional<QString> IniSettingsStore::read(const QString& path) const {
    if (samePath(path, runEntryPath)) {
        const Refusable<QByteArray> entry = files_.readAll(locations_.autostartFile);
        return entry.refused() ? std::nullopt : AutostartEntry::programPath(*entry);
    }
    if (samePath(path, desktopFolderPath) || samePath(path, documentsFolderPath)) {
        const bool desktop = samePath(path, desktopFolderPath);
        const Refusable<QByteArray> userDirs = files_.readAll(locations_.userDirsFile);
        // An unreadable user-dirs file is passed on as empty content rather than ending the
        // look-up.
        const QString folder = UserFolders::userDirectory(
            userDirs.refused() ? QByteArray() : *userDirs,
            desktop ? QStringLiteral("DESKTOP") : QStringLiteral("DOCUMENTS"), locations_.home,
            desktop ? QStringLiteral("Desktop") : QStringLiteral("Documents"));
        // Only a folder that exists now is returned.
        return !folder.isEmpty() && QFileInfo(folder).isDir() ? std::optional<QString>(folder) : std::nullopt;
    }
    const auto parsed = SettingsPath::parse(path);
    const QString file = parsed ? fileForRoot(parsed->root) : QString();
    if (file.isEmpty())
        return std::nullopt;
    const Refusable<QByteArray> content = files_.readAll(file);
    if (content.refused())
        return std::nullopt;
    // The file is parsed anew on each read. With repeated names, the last entry is the one
    // returned.
    return IniSettingsFile::parse(*content).value(parsed->key, parsed->name);
}

bool IniSettingsStore::write(const QString& path, const QString& value) {
    if (samePath(path, runEntryPath)) {
        if (locations_.autostartFile.isEmpty())
            return false;
        // Creates the autostart folder before writing into it.
        QDir().mkpath(QFileInfo(locations_.autostartFile).absolutePath());
        return bool(files_.writeAtomically(locations_.autostartFile, AutostartEntry::build(value)));
    }
    if (samePath(path, desktopFolderPath) || samePath(path, documentsFolderPath))
        return false; // kept by the desktop, not by the program
    const auto parsed = SettingsPath::parse(path);
    const QString file = parsed ? fileForRoot(parsed->root) : QString();
    // The folder must exist before the lock, because the lock file is made inside it.
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // The lock lives until the function returns, so it covers the read, the edit and the write.
    FileLock lock(file);
    if (!lock.locked())
        return false;
    const Refusable<QByteArray> content = files_.readAll(file);
    // A missing file is read as empty text, so the first write makes a file with a section line
    // and one entry.
    if (content.refused() && files_.exists(file))
        return false; // an unreadable file is not overwritten: its other values would be lost
    IniSettingsFile settings = IniSettingsFile::parse(content.refused() ? QByteArray() : *content);
    settings.setValue(parsed->key, parsed->name, value);
    const QByteArray serialised = settings.serialise();
    // A value written as it stands leaves the file alone: every start writes the program's folder, its
    // version and its skin file type, and rewriting them unchanged cost a synced rewrite each.
    if (!content.refused() && serialised == *content)
        return true;
    // Reached only when the bytes differ from the file or the file was missing.
    return bool(files_.writeAtomically(file, serialised));
}

bool IniSettingsStore::remove(const QString& path) {
    // Removing the Run entry deletes the whole autostart file.
    if (samePath(path, runEntryPath))
        return !locations_.autostartFile.isEmpty() && files_.remove(locations_.autostartFile);
    const auto parsed = SettingsPath::parse(path);
    const QString file = parsed ? fileForRoot(parsed->root) : QString();
    if (file.isEmpty())
        return false;
    FileLock lock(file);
    if (!lock.locked())
        return false;
    const Refusable<QByteArray> content = files_.readAll(file);
    // A missing or unreadable file gives false, with nothing written.
    if (content.refused())
        return false;
    IniSettingsFile settings = IniSettingsFile::parse(*content);
    // When no entry matched, the file is not rewritten.
    if (!settings.removeValue(parsed->key, parsed->name))
        return false;
    return bool(files_.writeAtomically(file, settings.serialise()));
}

// Groups the data file names by their folder, so that each folder is handled once, with a
// predicate naming that folder's data files.
void IniSettingsStore::removeLeftoverTemporaries() {
    QMap<QString, QStringList> dataFilesByFolder;
    for (const QString& file :
         {locations_.userFile, locations_.classesFile, locations_.machineFile, locations_.autostartFile}) {
        if (file.isEmpty())
            continue;
        const QFileInfo info(file);
        // User and classes files share a folder, e.g. ".../ilvane" maps to ["user.ini",
        // "classes.ini"].
        dataFilesByFolder[info.absolutePath()].append(info.fileName());
    }
    for (auto it = dataFilesByFolder.cbegin(); it != dataFilesByFolder.cend(); ++it)
        files_.removeLeftoverTemporaries(it.key(),
                                         [&](const QString& name) { return it.value().contains(name); });
}
