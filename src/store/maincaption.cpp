/*
 * Joins a fixed title, today's capitalised French date and the profile's file name into the main
 * window's caption, adding an inactive mark when asked.
 */
#include "store/maincaption.h"

#include "platform/frenchdates.h"

namespace MainCaption {

QString build(const QDate& today, const QString& profileFileName, bool inactive) {
    QString caption = QStringLiteral("Dorvak   -     Ilvane Premium.      |  ") +
                      FrenchDates::longDateCapitalised(today) + QStringLiteral("  |  ") + profileFileName;
    if (inactive)
        caption += QStringLiteral(" |  INACTIF ");
    return caption;
}

} // namespace MainCaption
