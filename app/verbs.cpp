/*
 * Collects the nine verb singletons into one list, built once, in the order the help prints them.
 */
#include "verbs.h"

namespace Verbs {

const QList<const Verb*>& all() {
    static const QList<const Verb*> table{&help(),           &version(),  &add(),
                                          &list(),           &remove(),   &exportCalendar(),
                                          &importCalendar(), &calendar(), &synchronize()};
    return table;
}

} // namespace Verbs
