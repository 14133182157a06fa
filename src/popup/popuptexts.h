#pragma once

#include "store/messagecontent.h"

#include <QDateTime>
#include <QString>
#include <QTime>

// The texts of the alert popup. A line break is a carriage return followed by a line feed.
namespace PopupTexts {

inline const QString LineBreak = QStringLiteral("\r\n");
inline const QString Caption = QStringLiteral("{Dorvak} - I L V A  N E    Premium");
inline const QString DesignMessage = QString(300, QLatin1Char('_'));
inline const QString UnknownType = QStringLiteral("Inconnu");
inline const QString Ok = QStringLiteral("Ok");
inline const QString OkAfterLaunch = QStringLiteral("OK");
inline const QString Cancel = QStringLiteral("Annuler");
inline const QString HideMainWindow = QStringLiteral("Ne pas afficher ILVANE après les messages");
inline const QString ShowMainWindow = QStringLiteral("Afficher ILVANE après les messages");
inline const QString LaunchType = QStringLiteral("Lancement d'un programme");

// "Nous sommes le Samedi 15 Mars 2003, il est 08:30".
QString dateLine(const QDateTime& now);

// The name of a system action: "Arrêt de l'ordinateur", "Redemarrage de l'ordinateur",
// "Déconnexion de l'utilisateur", "Mise en veille du systeme".
QString systemActionName(MessageContent::SystemAction action);
// The same name chosen by the first letter of a text (A, R, D or M), as the countdown re-reads it from
// what it shows; empty for another letter.
QString systemActionNameByInitial(const QString& text);
// A + line break + "dans : " + steps + " secondes".
QString systemActionCounting(const QString& name, int steps);
// "Ilvane a mis en veille le système à " + "hh:nn:ss".
QString suspendReport(const QTime& time);
// That the system refused the action, then a line break and the system's reason: "Le système a refusé
// l'arrêt de l'ordinateur :", "... le redémarrage de l'ordinateur :", "... la déconnexion de
// l'utilisateur :", "... la mise en veille de l'ordinateur :".
QString systemActionRefused(MessageContent::SystemAction action, const QString& reason);

// Line break, "Lancement de ", line break, the file, line break, "dans :" and the steps. The text at
// load has no blank before the number; the ticks' texts have one.
QString launchAtLoad(const QString& file, int steps);
QString launchCounting(const QString& file, int steps);
// Line break, "Ilvane a lancé le fichier ", line break, the file.
QString launchReport(const QString& file);
// "Erreur lors du lancement du fichier :", line break, the file, line break, the system's description.
QString launchFailure(const QString& file, const QString& description);

} // namespace PopupTexts
