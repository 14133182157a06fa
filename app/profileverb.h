#pragma once

#include "activeprofile.h"
#include "verb.h"

// A verb that works on the active profile (--ajouter, --liste, --supprimer, --importer, --exporter,
// --calendrier-distant, --synchroniser). Its opening is shared: the profile is found, or the verb refused
// when the user has no folder for the program, and the route to it (ProfileRoute: the running program or
// the file) is handed to the verb's own work.
class ProfileVerb : public Verb {
public:
    VerbAnswer run(const QCommandLineParser& parsed, const QString& program) const final;

protected:
    // The verb's own work on the profile found.
    virtual VerbAnswer runOn(const QCommandLineParser& parsed, const QString& program,
                             ProfileRoute& profile) const = 0;
};
