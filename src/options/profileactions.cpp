/*
 * Carries out the Profils page's create, delete and associate operations on profile files in
 * AppFolder. Creation and deletion each take a ProfileLock on the target path before touching it.
 * They report refusals and failures in message boxes themselves and return only a bool to the
 * page. associate writes the Profil setting and reads it back, then tells OptionsHost in order:
 * caption, alert list reload, profile switch.
 */
#include "options/profileactions.h"

#include "options/optionshost.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/filesystem.h"
#include "platform/platform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/blanks.h"
#include "store/ilvanesettings.h"
#include "store/maincaption.h"
#include "store/profilefile.h"

#include <cerrno>

ProfileActions::ProfileActions(AppContext& context, OptionsHost& host) : context_(context), host_(host) {}

// The "." and ".." test uses the trimmed name, while the character test scans the name as typed.
// An unusable name is reported before fileExists is consulted. Example: " .. " trims to ".." and
// is Unusable; "a/b" is Unusable even when fileExists is true.
ProfileActions::NameProblem ProfileActions::checkName(const QString& answer, bool fileExists) {
    const QString trimmed = Blanks::trim(answer);
    if (trimmed == QStringLiteral(".") || trimmed == QStringLiteral(".."))
        return NameProblem::Unusable;
    for (const QChar c : answer) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return NameProblem::Unusable;
    }
    return fileExists ? NameProblem::AlreadyExists : NameProblem::None;
}

namespace {

// The shown name carries the extension, so "Travail" appears as "Travail.dvk".
QString unusableNameText(const QString& answer) {
    return QStringLiteral("Impossible de créer un fichier \"%1%2\",\r\n"
                          "Verifiez que le nom ne contient pas ces caractères : \r\n"
                          "* / \\ : ; ? ! § % µ $ £ ¤ { } ( ) etc...")
        .arg(answer, ProfileActions::extension());
}

QString existingNameText(const QString& answer) {
    return QStringLiteral("Impossible de créer un fichier \"%1%2\",\r\n"
                          "un profil Ilvane porte déjà ce nom.\r\n"
                          "Choisissez un autre nom pour ne pas effacer ses ilvanes.")
        .arg(answer, ProfileActions::extension());
}

} // namespace

bool ProfileActions::createProfile() {
    Dialogs& dialogs = context_.platform.dialogs;
    const auto answer = dialogs.inputBox(QStringLiteral("Tapez le nom de votre profil Ilvane :"),
                                         QStringLiteral("Nouveau Profil Ilvane Premium"));
    // A cancelled input box (nullopt) or a name of blanks only returns false without any message.
    if (!answer || Blanks::trim(*answer).isEmpty())
        return false;

    // The name is used as typed, blanks included. Only a file that is surely there is kept from harm: a
    // name the system cannot look up (too long, say) goes on to the creation, which tells what is wrong.
    const QString path = context_.state.AppFolder + *answer + extension();
    switch (checkName(*answer, context_.platform.files.knownToExist(path))) {
    case NameProblem::Unusable:
        dialogs.messageBox({unusableNameText(*answer), Dialogs::defaultTitle(), Dialogs::Icon::Critical});
        return false;
    case NameProblem::AlreadyExists:
        dialogs.messageBox({existingNameText(*answer), Dialogs::defaultTitle(), Dialogs::Icon::Critical});
        return false;
    case NameProblem::None:
        break;
    }

    const Done created = [&]() -> Done {
        // The lock is taken before the second existence check, so that check and the creation both
        // happen while it is held. held lives only inside this lambda, until CreateEmptyProfile
        // has returned.
        const Refusable<ProfileLock> held = ProfileLock::take(context_.platform.files, path);
        if (held.refused())
            return held.refusal();
        // Made meanwhile by another program: its alerts are kept.
        if (context_.platform.files.knownToExist(path))
            return Refusal{existingNameText(*answer)};
        return ProfileFile(context_.platform.files, path).CreateEmptyProfile(*held);
    }();
    if (created.refused()) {
        reportCreationFailure(*answer, created.reason());
        return false;
    }
    return true;
}

// Compares the error text with the system's text for ENOENT. When they match, the user gets the
// advice about characters in the name instead of the raw error.
void ProfileActions::reportCreationFailure(const QString& answer, const QString& error) {
    // A missing folder on the way gets the advice about the name; any other failure says what it is.
    if (error == systemErrorText(ENOENT)) {
        context_.platform.dialogs.messageBox(
            {unusableNameText(answer), Dialogs::defaultTitle(), Dialogs::Icon::Critical});
        return;
    }
    context_.platform.dialogs.messageBox({error, QStringLiteral("Erreur"), Dialogs::Icon::Critical});
}

// An empty selection returns false silently.
bool ProfileActions::deleteProfile(const QString& selected) {
    if (selected.isEmpty())
        return false;
    Dialogs& dialogs = context_.platform.dialogs;

    // The profile in use is the stored one, and the one this program has loaded.
    const auto stored = IlvaneSettings(context_.platform.settings).profil();
    // Either match refuses the deletion. When the stored Profil cannot be read, only the name this
    // program has loaded is checked.
    if ((stored && *stored == selected) || context_.state.ProfileFileName == selected) {
        dialogs.messageBox(
            {QStringLiteral("Vous ne pouvez pas supprimer le Profil Ilvane que vous utilisez !"),
             Dialogs::defaultTitle(), Dialogs::Icon::Warning});
        return false;
    }

    const Dialogs::Answer answer = dialogs.messageBox(
        {QStringLiteral("Êtes-vous sûr de vouloir supprimer le profil \"%1\" ?").arg(selected),
         QStringLiteral("Suppression d'un profil"), Dialogs::Icon::Question, Dialogs::Buttons::YesNo,
         Dialogs::Answer::No});
    // Any answer other than Oui cancels, and Non is the default.
    if (answer != Dialogs::Answer::Yes)
        return false;

    // selected is used as the whole file name, with no extension appended, unlike creation.
    const QString path = context_.state.AppFolder + selected;
    const Done removed = [&]() -> Done {
        const Refusable<ProfileLock> held = ProfileLock::take(context_.platform.files, path);
        if (held.refused())
            return held.refusal();
        return context_.platform.files.remove(path);
    }();
    if (removed.refused()) {
        dialogs.messageBox({QStringLiteral("Impossible de supprimer le profil \"%1\" :\r\n%2")
                                .arg(selected, removed.reason()),
                            QStringLiteral("Erreur"), Dialogs::Icon::Critical});
        return false;
    }
    return true;
}

// The result of setProfil is not checked; the read-back decides. When it cannot be read,
// ProfileFileName keeps the old name, but the caption, the beep and both notifications still
// happen, and nullopt is returned.
std::optional<QString> ProfileActions::associate(const QString& selected) {
    IlvaneSettings settings(context_.platform.settings);
    settings.setProfil(selected);

    // What the settings hold now, whether the write went through or not.
    const auto stored = settings.profil();
    if (stored)
        context_.state.ProfileFileName = *stored;

    // The caption is built from today's date, the loaded profile name and the inverse of
    // state.active.
    host_.setCaption(MainCaption::build(context_.platform.clock.now().date(), context_.state.ProfileFileName,
                                        !context_.state.active));
    context_.platform.desktop.beep();
    // The alert list is reloaded before the scheduler is told of the switch.
    host_.ReloadAlertList();
    host_.profileChanged();
    return stored;
}
