/*
 * Finds the active profile, refuses with the lookup's own cause when that fails, or else hands
 * runOn() the route.
 */
#include "profileverb.h"

VerbAnswer ProfileVerb::run(const QCommandLineParser& parsed, const QString& program) const {
    const Refusable<ActiveProfile> found = ActiveProfile::find();
    if (found.refused())
        return refused(program, found.refusal());
    ProfileRoute profile(*found);
    return runOn(parsed, program, profile);
}
