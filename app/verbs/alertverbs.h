#pragma once

#include "verb.h"

#include "remote/alertcarrier.h"

#include <QString>

// What the alert verbs (--ajouter, --liste, --supprimer) share: how an alert is printed, and how a refusal
// ends the command.
namespace AlertVerbs {

// One alert on one line: its number, then "date | heure | message", line breaks written "\n" and every
// other control character as its escape, so that no text can hide or fake a line.
QString line(int index, const AlertRow& row);

// The refusal on standard error; the code 1 when asking again later may do (the profile kept by another
// writer, the running program not answering), else 2.
VerbAnswer refused(const Refusal& refusal);

} // namespace AlertVerbs
