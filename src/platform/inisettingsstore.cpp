#include "platform/inisettingsstore.h"

#include "platform/autostartentry.h"
#include "platform/filesystem.h"
#include "platform/inisettingsfile.h"
#include "platform/settingspath.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QStandardPaths>

namespace {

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

QString environmentFolder(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : fallback;
}

// A folder the XDG user-dirs name, when it is known and exists.
QString existingFolder(QStandardPaths::StandardLocation location) {
    const QString folder = QStandardPaths::writableLocation(location);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

// Serialises read-modify-write cycles of one settings file between running programs.
class FileLock {
public:
    explicit FileLock(const QString& path) : lock_(path + QStringLiteral(".lock")) {
        lock_.setStaleLockTime(10000);
        locked_ = lock_.tryLock(5000);
    }
    bool locked() const { return locked_; }

private:
    QLockFile lock_;
    bool locked_ = false;
};

} // namespace

IniSettingsStore::Locations IniSettingsStore::Locations::fromEnvironment() {
    const QString configHome =
        environmentFolder("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    QString machineConfig = QStringLiteral("/etc/xdg");
    for (const QString& folder : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'))) {
        if (QDir::isAbsolutePath(folder)) {
            machineConfig = folder;
            break;
        }
    }
    Locations locations;
    locations.userFile = configHome + QStringLiteral("/ilvane/user.ini");
    locations.classesFile = configHome + QStringLiteral("/ilvane/classes.ini");
    locations.machineFile = machineConfig + QStringLiteral("/ilvane/machine.ini");
    locations.autostartFile = configHome + QStringLiteral("/autostart/ilvane.desktop");
    locations.desktopFolder = existingFolder(QStandardPaths::DesktopLocation);
    locations.documentsFolder = existingFolder(QStandardPaths::DocumentsLocation);
    return locations;
}

IniSettingsStore::IniSettingsStore(FileSystem& files, Locations locations)
    : files_(files), locations_(std::move(locations)) {}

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
        const auto entry = files_.readAll(locations_.autostartFile);
        return entry.error ? std::nullopt : AutostartEntry::programPath(entry.data);
    }
    if (samePath(path, desktopFolderPath) || samePath(path, documentsFolderPath)) {
        const QString& folder =
            samePath(path, desktopFolderPath) ? locations_.desktopFolder : locations_.documentsFolder;
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    }
    const auto parsed = SettingsPath::parse(path);
    const QString file = parsed ? fileForRoot(parsed->root) : QString();
    if (file.isEmpty())
        return std::nullopt;
    const auto content = files_.readAll(file);
    if (content.error)
        return std::nullopt;
    return IniSettingsFile::parse(content.data).value(parsed->key, parsed->name);
}

bool IniSettingsStore::write(const QString& path, const QString& value) {
    if (samePath(path, runEntryPath)) {
        QDir().mkpath(QFileInfo(locations_.autostartFile).absolutePath());
        return !files_.writeAtomically(locations_.autostartFile, AutostartEntry::build(value));
    }
    if (samePath(path, desktopFolderPath) || samePath(path, documentsFolderPath))
        return false; // kept by the desktop, not by the program
    const auto parsed = SettingsPath::parse(path);
    const QString file = parsed ? fileForRoot(parsed->root) : QString();
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    FileLock lock(file);
    if (!lock.locked())
        return false;
    const auto content = files_.readAll(file);
    if (content.error && files_.exists(file))
        return false; // an unreadable file is not overwritten: its other values would be lost
    IniSettingsFile settings = IniSettingsFile::parse(content.data);
    settings.setValue(parsed->key, parsed->name, value);
    return !files_.writeAtomically(file, settings.serialise());
}

bool IniSettingsStore::remove(const QString& path) {
    if (samePath(path, runEntryPath))
        return !files_.remove(locations_.autostartFile);
    const auto parsed = SettingsPath::parse(path);
    const QString file = parsed ? fileForRoot(parsed->root) : QString();
    if (file.isEmpty())
        return false;
    FileLock lock(file);
    if (!lock.locked())
        return false;
    const auto content = files_.readAll(file);
    if (content.error)
        return false;
    IniSettingsFile settings = IniSettingsFile::parse(content.data);
    if (!settings.removeValue(parsed->key, parsed->name))
        return false;
    return !files_.writeAtomically(file, settings.serialise());
}

void IniSettingsStore::removeLeftoverTemporaries() {
    QMap<QString, QStringList> dataFilesByFolder;
    for (const QString& file :
         {locations_.userFile, locations_.classesFile, locations_.machineFile, locations_.autostartFile}) {
        if (file.isEmpty())
            continue;
        const QFileInfo info(file);
        dataFilesByFolder[info.absolutePath()].append(info.fileName());
    }
    for (auto it = dataFilesByFolder.cbegin(); it != dataFilesByFolder.cend(); ++it)
        files_.removeLeftoverTemporaries(it.key(),
                                         [&](const QString& name) { return it.value().contains(name); });
}
