#pragma once

#include <QString>

// The maker's web site: the about window's link, the help window's invitation, and the downloads, whose
// paths are appended to it.
namespace MakerSite {

inline const QString Address = QStringLiteral("http://www.dorvak.com");

// The address of a page of the site: "/progr/skins.zip" gives the skins' archive.
inline QString page(const QString& path) {
    return Address + path;
}

inline const QString SkinsArchive = QStringLiteral("/progr/skins.zip");
inline const QString ProgramArchive = QStringLiteral("/progr/ilvane.zip");

} // namespace MakerSite
