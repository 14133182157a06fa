#pragma once

#include "verb.h"

#include <QList>

// The table of the command line's verbs, in the order in which the help lists them.
namespace Verbs {

const Verb& help();
const Verb& version();
const Verb& add();
const Verb& list();
const Verb& remove();
const Verb& exportCalendar();
const Verb& importCalendar();
const Verb& calendar();
const Verb& synchronize();

const QList<const Verb*>& all();

} // namespace Verbs
