#pragma once

#include <QString>

#include <optional>

struct AppContext;
class OptionsHost;

// The Profils page's actions: a profile is an alert file "<name>.dvk" in the program's folder, and the
// settings value Profil names the one in use.
class ProfileActions {
public:
    ProfileActions(AppContext& context, OptionsHost& host);

    static QString extension() { return QStringLiteral(".dvk"); }

    // Why a typed name cannot become a profile file, before anything is written.
    enum class NameProblem { None, Unusable, AlreadyExists };
    // Unusable: it would leave the program's folder or name no ordinary file ("/" or "\", "." or "..",
    // a control character). AlreadyExists: a file of that name is there, whose alerts would be lost.
    static NameProblem checkName(const QString& answer, bool fileExists);

    // Asks for a name and creates the new, empty profile. True when a file was created; refusals and
    // failures have been reported.
    bool createProfile();

    // Deletes the selected profile after the user's confirmation; never the one in use. True when the
    // file was deleted.
    bool deleteProfile(const QString& selected);

    // Makes the selected profile the one in use: stored, read back, shown in the caption, the alert list
    // reloaded and the scheduler told. Returns the stored name read back (nothing when it cannot be read).
    [[nodiscard]] std::optional<QString> associate(const QString& selected);

private:
    void reportCreationFailure(const QString& answer, const QString& error);

    AppContext& context_;
    OptionsHost& host_;
};
