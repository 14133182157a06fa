/*
 * Performs the Skin page's side effects: saving and clearing the skin setting, previewing a skin
 * through the alert popup, opening the download page or a folder, and launching the skin editor.
 * Each action reaches the outside through context_.platform (settings, dialogs, files, desktop) or
 * through OptionsHost. storeSkin and startSkinner show their failures to the user before
 * returning.
 */
#include "options/skinactions.h"

#include "about/makersite.h"
#include "options/optionshost.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/filesystem.h"
#include "platform/platform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/blanks.h"
#include "store/ilvanesettings.h"

SkinActions::SkinActions(AppContext& context, OptionsHost& host) : context_(context), host_(host) {}

// Writes the skin, then reads it back and returns the trimmed read-back value, not selected. Each
// failure shows a message box and returns the same text as the refusal.
Refusable<QString> SkinActions::storeSkin(const QString& selected) {
    IlvaneSettings settings(context_.platform.settings);
    auto fail = [this](const QString& text) -> Refusal {
        context_.platform.dialogs.messageBox({text, errorTitle(), Dialogs::Icon::Critical});
        return {text};
    };
    if (!settings.setSkin(selected))
        return fail(QStringLiteral("Le choix du skin \"%1\" n'a pas pu être enregistré dans les réglages.")
                        .arg(selected));
    const auto stored = settings.skin();
    if (!stored)
        return fail(QStringLiteral("Le choix du skin n'a pas pu être relu dans les réglages."));
    return Blanks::trim(*stored);
}

void SkinActions::preview(const QString& skinName) {
    AppState& state = context_.state;
    // The preview is a message: nothing may be left for the popup to start.
    state.PendingLaunch.clear();
    // Requests through the host are carried out by the time the call returns, so the message is
    // cleared only after the popup has used it.
    state.currentRecord.setMessage(QStringLiteral("Aperçu du skin ") + skinName);
    host_.showAlertPopupModally();
    state.currentRecord.setMessage(QString());
    context_.platform.desktop.beep();
}

void SkinActions::removeSkin() {
    IlvaneSettings(context_.platform.settings).removeSkin();
}

void SkinActions::download() {
    context_.platform.desktop.openDocument(MakerSite::page(MakerSite::SkinsArchive));
}

void SkinActions::openFolder(const QString& folder) {
    context_.platform.desktop.openDocument(folder);
}

// Returns nullopt when the folder setting cannot be read or is empty; otherwise the folder
// followed directly by the editor's file name.
std::optional<QString> SkinActions::skinnerTooltip() const {
    const auto folder = IlvaneSettings(context_.platform.settings).skinnerFolder();
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return *folder + skinnerFileName();
}

SkinActions::SkinnerStart SkinActions::startSkinner() {
    FileSystem& files = context_.platform.files;
    Dialogs& dialogs = context_.platform.dialogs;
    // The folder ends in a separator; the file name is appended to it as it is.
    const QString folder = IlvaneSettings(context_.platform.settings).skinnerFolder().value_or(QString());
    const QString editor = folder + skinnerFileName();
    const QString spacedName = folder + QStringLiteral("Ilvane Skinner.exe");

    // A renaming refused leaves the editor missing, which is reported below.
    if (!folder.isEmpty() && !files.exists(editor) && files.exists(spacedName))
        (void)files.rename(spacedName, editor);

    // With an empty folder, the path in the message is just the file name.
    if (folder.isEmpty() || !files.exists(editor)) {
        dialogs.messageBox({QStringLiteral("Fichier Introuvable : \r\n") + editor, Dialogs::defaultTitle(),
                            Dialogs::Icon::Critical});
        return SkinnerStart::Missing;
    }
    if (const Done started =
            context_.platform.desktop.runCommandLine(editor, Desktop::WindowMode::NormalWithFocus);
        started.refused()) {
        dialogs.messageBox({QStringLiteral("Impossible de lancer Ilvane Skinner :\r\n") + started.reason(),
                            Dialogs::defaultTitle(), Dialogs::Icon::Critical});
        return SkinnerStart::Failed;
    }
    // The main window goes to the tray only once the editor has started.
    host_.leaveToTray();
    return SkinnerStart::Started;
}
