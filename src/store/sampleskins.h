#pragma once

#include <QString>

class FileSystem;

// The sample skins that come with the program. A new user's skin folder gets them at the first start, so
// that the options' Skin page has something to offer; a skin folder that exists is the user's and is
// never touched.
namespace SampleSkins {

// Where the program in this folder finds its sample skins: the installed data folder beside its bin
// folder (share/ilvane/skins), or the source's skins for a program run from its build tree. Empty when
// neither holds any.
QString folderFor(const QString& programFolder);

// Copies the skin files (*.drs) of `samples` into the skin folder of `appFolder` when there is no skin
// folder yet. The copies are written into a hidden folder beside it, which is then renamed to the skin
// folder: an interrupted copy leaves no half-filled skin folder that a later start would take for the
// user's. Failures are silent: the program runs as well without sample skins.
void seed(FileSystem& files, const QString& appFolder, const QString& samples);

} // namespace SampleSkins
