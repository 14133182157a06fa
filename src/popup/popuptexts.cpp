/*
 * Builds the French texts of the alert popup from dates, action kinds, file names and step counts,
 * joining their lines with LineBreak.
 */
#include "popup/popuptexts.h"

#include "platform/frenchdates.h"

#include <QDateTime>

namespace PopupTexts {

// The date in its long capitalised form, and the time as hours and minutes.
QString dateLine(const QDateTime& now) {
    return QStringLiteral("Nous sommes le ") + FrenchDates::longDateCapitalised(now.date()) +
           QStringLiteral(", il est ") + FrenchDates::timeHoursMinutes(now.time());
}

QString systemActionName(MessageContent::SystemAction action) {
    switch (action) {
    case MessageContent::SystemAction::ShutDown:
        return QStringLiteral("Arrêt de l'ordinateur");
    case MessageContent::SystemAction::Restart:
        return QStringLiteral("Redemarrage de l'ordinateur");
    case MessageContent::SystemAction::Disconnect:
        return QStringLiteral("Déconnexion de l'utilisateur");
    case MessageContent::SystemAction::Sleep:
        return QStringLiteral("Mise en veille du systeme");
    case MessageContent::SystemAction::None:
        break;
    }
    return {};
}

// Blanks around the text are dropped before its first letter is read, and an empty or blank text
// gives an empty name. The letter is matched by case, so a lower-case initial gives nothing.
QString systemActionNameByInitial(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    switch (trimmed.front().unicode()) {
    case 'A':
        return systemActionName(MessageContent::SystemAction::ShutDown);
    case 'R':
        return systemActionName(MessageContent::SystemAction::Restart);
    case 'D':
        return systemActionName(MessageContent::SystemAction::Disconnect);
    case 'M':
        return systemActionName(MessageContent::SystemAction::Sleep);
    default:
        return {};
    }
}

// Example: a name with 10 steps gives the name, a line break, then "dans : 10 secondes".
QString systemActionCounting(const QString& name, int steps) {
    return name + LineBreak + QStringLiteral("dans : ") + QString::number(steps) +
           QStringLiteral(" secondes");
}

QString suspendReport(const QTime& time) {
    return QStringLiteral("Ilvane a mis en veille le système à ") + FrenchDates::timeWithSeconds(time);
}

// Only the action's phrase varies; with None it is empty, and the text reads "Le système a refusé
// :" before the reason.
QString systemActionRefused(MessageContent::SystemAction action, const QString& reason) {
    QString refused;
    switch (action) {
    case MessageContent::SystemAction::ShutDown:
        refused = QStringLiteral("l'arrêt de l'ordinateur");
        break;
    case MessageContent::SystemAction::Restart:
        refused = QStringLiteral("le redémarrage de l'ordinateur");
        break;
    case MessageContent::SystemAction::Disconnect:
        refused = QStringLiteral("la déconnexion de l'utilisateur");
        break;
    case MessageContent::SystemAction::Sleep:
        refused = QStringLiteral("la mise en veille de l'ordinateur");
        break;
    case MessageContent::SystemAction::None:
        break;
    }
    return QStringLiteral("Le système a refusé ") + refused + QStringLiteral(" :") + LineBreak + reason;
}

// Example: file "a.txt" with 10 steps gives a line break, "Lancement de ", a line break, "a.txt",
// a line break, then "dans :10".
QString launchAtLoad(const QString& file, int steps) {
    return LineBreak + QStringLiteral("Lancement de ") + LineBreak + file + LineBreak +
           QStringLiteral("dans :") + QString::number(steps);
}

// The same as launchAtLoad except for the blank after "dans :", as in "dans : 9".
QString launchCounting(const QString& file, int steps) {
    return LineBreak + QStringLiteral("Lancement de ") + LineBreak + file + LineBreak +
           QStringLiteral("dans : ") + QString::number(steps);
}

// Begins with a line break, as the countdown texts do.
QString launchReport(const QString& file) {
    return LineBreak + QStringLiteral("Ilvane a lancé le fichier ") + LineBreak + file;
}

// Starts without a line break, unlike the launch texts.
QString launchFailure(const QString& file, const QString& description) {
    return QStringLiteral("Erreur lors du lancement du fichier :") + LineBreak + file + LineBreak +
           description;
}

} // namespace PopupTexts
