/*
 * Builds the French refusals that every secret store gives. Each one names the operation through a
 * shared phrase. A missing or locked store is marked Temporary, so a later try may succeed, while
 * a refusal or an empty password is marked Refused.
 */
#include "sync/secretstore.h"

namespace {

// Maps an operation to the phrase inserted after "ne peut pas"; the empty fallback covers values
// outside the enum.
QString what(SecretStore::Operation operation) {
    switch (operation) {
    case SecretStore::Operation::Read:
        return QStringLiteral("lire le mot de passe");
    case SecretStore::Operation::Write:
        return QStringLiteral("garder le mot de passe");
    case SecretStore::Operation::Remove:
        return QStringLiteral("effacer le mot de passe");
    }
    return {};
}

} // namespace

Refusal SecretStore::missing(Operation operation) {
    return {QStringLiteral("Aucun trousseau de mots de passe (Secret Service) ne répond dans cette session : "
                           "Ilvane ne peut pas %1. Démarrez le trousseau du bureau (GNOME Keyring, KWallet) "
                           "ou synchronisez sans nom d'utilisateur.")
                .arg(what(operation)),
            Refusal::Cause::Temporary};
}

Refusal SecretStore::locked(Operation operation) {
    return {QStringLiteral("Le trousseau de mots de passe est verrouillé : Ilvane ne peut pas %1. "
                           "Déverrouillez-le (GNOME Keyring, KWallet) puis recommencez.")
                .arg(what(operation)),
            Refusal::Cause::Temporary};
}

Refusal SecretStore::failed(Operation operation, const QString& detail) {
    // The store's detail is trimmed before it is shown; a detail that is only whitespace adds
    // nothing, so the sentence ends right after the operation.
    const QString aside =
        detail.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail.trimmed());
    return {QStringLiteral("Le trousseau de mots de passe a refusé : Ilvane ne peut pas %1%2.")
                .arg(what(operation), aside),
            Refusal::Cause::Refused};
}

Refusal SecretStore::emptyPassword() {
    return {QStringLiteral("Le mot de passe est vide : Ilvane n'a rien à garder dans le trousseau."),
            Refusal::Cause::Refused};
}
