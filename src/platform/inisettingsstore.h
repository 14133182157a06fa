#pragma once

#include "platform/settingsstore.h"

class FileSystem;

// The Linux settings store. "HKEY_CURRENT_USER" and "HKEY_CLASSES_ROOT" live in INI files under
// $XDG_CONFIG_HOME/ilvane/, "HKEY_LOCAL_MACHINE" under the first $XDG_CONFIG_DIRS folder + /ilvane/,
// which ordinary users cannot write. Three paths map to the desktop's own places instead:
// the Run entry of the program is the XDG autostart file, and the desktop and documents shell folders
// are the XDG user folders (read only, when they exist).
// Every write re-reads the file under a lock and replaces it atomically, so that two running programs
// never lose each other's values.
class IniSettingsStore final : public SettingsStore {
public:
    struct Locations {
        QString userFile;      // HKEY_CURRENT_USER
        QString classesFile;   // HKEY_CLASSES_ROOT
        QString machineFile;   // HKEY_LOCAL_MACHINE
        QString autostartFile; // the Run entry of Ilvane
        // The XDG user-dirs file that names the desktop and documents folders, read at each look-up, so
        // that a folder the user moves is found where it is now; and the home its "$HOME" stands for.
        QString userDirsFile;
        QString home;
        // The places of the user's environment, from the password database when HOME is unset. Without
        // any home the user's files are unknown (empty), and the store neither reads nor writes them.
        static Locations fromEnvironment();
    };

    IniSettingsStore(FileSystem& files, Locations locations);

    std::optional<QString> read(const QString& path) const override;
    bool write(const QString& path, const QString& value) override;
    bool remove(const QString& path) override;
    // In the folders of the settings files and of the autostart file.
    void removeLeftoverTemporaries() override;

private:
    QString fileForRoot(const QString& root) const;

    FileSystem& files_;
    Locations locations_;
};
