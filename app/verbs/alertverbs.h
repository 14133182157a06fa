#pragma once

#include "remote/alertcarrier.h"

#include <QString>

// What the alert verbs (--liste, --supprimer) share: how an alert is printed.
namespace AlertVerbs {

// One alert on one line: its number, then "date | heure | message", line breaks written "\n" and every
// other control character as its escape, so that no text can hide or fake a line.
QString line(int index, const AlertRow& row);

} // namespace AlertVerbs
