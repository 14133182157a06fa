#pragma once

#include <QString>

#include <optional>

// A settings path split into its root, its key and its value name:
// "HKEY_CURRENT_USER\SOFTWARE\Dorvak\Ilvane\Profil" gives the root "HKEY_CURRENT_USER", the key
// "SOFTWARE\Dorvak\Ilvane" and the name "Profil"; a path ending in a backslash gives an empty name,
// the key's default value.
struct SettingsPath {
    QString root;
    QString key;
    QString name;

    static std::optional<SettingsPath> parse(const QString& path);
    // Key and name as one text for comparisons without regard to case.
    QString foldedKey() const { return key.toCaseFolded(); }
    QString foldedName() const { return name.toCaseFolded(); }
};
