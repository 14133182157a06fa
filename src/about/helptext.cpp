/*
 * Builds the help window's whole text as one string: an introduction of numbered steps, a rule of
 * 60 underscores, then lettered sections, each shaped by section(), with a line of 12 dashes
 * between them. Every line break is CR LF, both inside section() and in the final joins. The
 * French text is fixed, so the result is the same on every call.
 */
#include "about/helptext.h"

#include <QStringList>

namespace HelpText {

namespace {

// A section: its heading, a blank line and its paragraph, indented with a tab.
QString section(const QString& heading, const QString& paragraph) {
    // For example, heading "B.Supprimer une ilvane." and paragraph "Sélectionnez…" give
    // "B.Supprimer une ilvane.\r\n\r\n\tSélectionnez…": the heading, an empty line, then the
    // paragraph after a tab.
    return heading + QStringLiteral("\r\n\r\n\t") + paragraph;
}

} // namespace

QString text() {
    // Each element becomes one line once joined with CR LF. The empty QString therefore yields two
    // CR LFs in a row, which is the blank line after the opening sentence.
    const QStringList introduction = {
        QStringLiteral(">> Ilvane vous permet d'enregistrer de ilvanes qui s'allumeront au"),
        QStringLiteral("moment prévu sur une plage de temps illimitée."),
        QString(),
        QStringLiteral("1. Tapez la date, l'heure et le message de votre ilvane dans les champs prévus à cet "
                       "effet, à gauche de la fenêtre."),
        QStringLiteral("2. Cliquez sur \" Enregistrer \"."),
        QStringLiteral(
            "3. Votre ilvane apparaît alors dans la liste de droite. Cliquez sur \" Fermer la "
            "fenêtre \"\u00A0: la fenêtre se cache et Ilvane se place sous la forme d'une icône à côté "
            "de l'horloge. Au moment prévu, votre message s'affiche, quoi que vous soyez en train "
            "de faire."),
    };

    const QStringList sections = {
        section(QStringLiteral("A.Modifier une ilvane."),
                QStringLiteral(
                    "Cliquez sur \"Ouvrir\" ou double-cliquez sur la ligne de l'ilvane dans la liste\u00A0: "
                    "elle revient dans les champs de saisie et le bouton \"Enregistrer\" devient "
                    "\"Modifier\". Faites vos changements, puis cliquez sur \"Modifier\".")),
        section(QStringLiteral("B.Supprimer une ilvane."),
                QStringLiteral(
                    "Sélectionnez la ligne de l'ilvane dans la liste, puis cliquez sur \"Supprimer\".")),
        section(
            QStringLiteral("C.Réactivation du garde-fou."),
            QStringLiteral("Si vous avez demandé à ne plus confirmer les suppressions, un clic droit sur le "
                           "bouton \"Supprimer\" fait revenir la fenêtre de confirmation.")),
        section(QStringLiteral("D.DorClock."),
                QStringLiteral(
                    "DorClock vous donne l'heure et la date (au format \"vendredi 13 décembre 2002\") "
                    "toutes les heures, dans une bulle qui apparaît en bas à droite de l'écran et "
                    "disparaît d'elle-même ou quand vous le demandez. Le premier bouton, en haut à "
                    "droite de la bulle, ouvre la fenêtre d'Ilvane\u00A0; la croix la ferme. DorClock se "
                    "règle dans les options\u00A0: activé ou non, toutes les heures ou toutes les "
                    "demi-heures.")),
        section(QStringLiteral("E. Activation/Désactivation d'Ilvane"),
                QStringLiteral(
                    "Depuis la version 5.2, vous pouvez désactiver Ilvane\u00A0: il occupe alors moins de "
                    "mémoire, mais n'affiche plus aucun message. Faites un clic droit sur l'icône "
                    "d'Ilvane à côté de l'horloge, puis cochez ou décochez \"Activer Ilvane\".")),
    };

    const QString crlf = QStringLiteral("\r\n");
    // Gives the introduction lines, CR LF, the underscore rule, then CR LF twice for a blank line,
    // then the sections joined by "\r\n------------\r\n". No line end follows the last section.
    return introduction.join(crlf) + crlf + QString(60, QLatin1Char('_')) + crlf + crlf +
           sections.join(crlf + QString(12, QLatin1Char('-')) + crlf);
}

} // namespace HelpText
