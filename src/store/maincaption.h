#pragma once

#include <QDate>
#include <QString>

// The main window's caption: "Dorvak   -     Ilvane Premium.      |  " + the French date with every word
// capitalised + "  |  " + the profile's file name, and " |  INACTIF " while the program is inactive.
namespace MainCaption {

QString build(const QDate& today, const QString& profileFileName, bool inactive);

} // namespace MainCaption
