#pragma once

#include "platform/refusable.h"

#include <QString>

#include <optional>

struct AppContext;
class OptionsHost;

// The Skin page's actions. A skin is a ".drs" file of the skin folder that recolours the alert popup;
// the settings value skin names the active one.
class SkinActions {
public:
    SkinActions(AppContext& context, OptionsHost& host);

    static QString noSkinText() { return QStringLiteral("Aucun Skin"); }
    static QString errorTitle() { return QStringLiteral("Dorvak Ilvane Skin"); }

    // Apply, first half: stores the selected file's name (empty when nothing is selected) and returns the
    // stored value read back and trimmed. A refusal has been reported to the user when it comes back.
    Refusable<QString> storeSkin(const QString& selected);
    // Apply, second half: the alert popup shows "Aperçu du skin " + the name in the new colours; when it
    // closes, the shared current record's message is blank again and the bell rings.
    void preview(const QString& skinName);

    // No skin: the popup keeps its own colours.
    void removeSkin();

    // The skins' archive on the maker's site, opened by the desktop.
    void download();
    // The skin folder in the file manager.
    void openFolder(const QString& folder);

    // The skin editor, a separate program of the maker found through the settings.
    static QString skinnerFileName() { return QStringLiteral("IlvaneSkinner.exe"); }
    // The tooltip of the editor's button: nothing when the button is to stay hidden.
    std::optional<QString> skinnerTooltip() const;
    enum class SkinnerStart { Started, Missing, Failed };
    // Starts the editor (renaming "Ilvane Skinner.exe" to its usual name first); the main window then goes
    // away. A missing editor or a failed start is reported.
    SkinnerStart startSkinner();

private:
    AppContext& context_;
    OptionsHost& host_;
};
