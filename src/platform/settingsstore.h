#pragma once

#include <QString>

#include <optional>

// The hierarchical settings store. A value is reached by its full path, root first, as in
// "HKEY_CURRENT_USER\SOFTWARE\Dorvak\Ilvane\Profil"; a path ending in a backslash addresses the key's
// default value. Names compare without regard to case. Values are texts.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The value, or nothing when it is absent (or cannot be read).
    virtual std::optional<QString> read(const QString& path) const = 0;
    // Writes the value, creating missing keys on the way. False when the store refuses.
    virtual bool write(const QString& path, const QString& value) = 0;
    // Deletes the value. False when it could not be deleted.
    virtual bool remove(const QString& path) = 0;
    // Removes what writes cut short by a crash left beside the store's files (a store kept in files does).
    virtual void removeLeftoverTemporaries() {}
};
