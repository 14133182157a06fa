#pragma once

#include "platform/refusable.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

// What a verb prints and how the program ends after it.
struct VerbAnswer {
    int exitCode = 0;
    QString output; // for standard output
    QString error;  // for standard error
};

// One thing that the command line asks of the program instead of starting it ("--ajouter", "--importer",
// "--help" ...): its options, its part of the help and its run. The command line is parsed once with the
// options of every verb (CommandLine), then the one verb that the arguments name runs, without a display.
// A verb is one file; adding one touches that file and the table (verbs.h, verbs.cpp).
class Verb {
public:
    virtual ~Verb() = default;

    // The option that asks for the verb, without its dashes.
    virtual QString name() const = 0;
    // Its options: the one that asks for it first, then those that go with it.
    virtual QList<QCommandLineOption> options() const = 0;
    // Its part of the help, printed after the list of options; empty when the options say enough.
    virtual QString help() const { return {}; }
    // Why the arguments do not make a whole request of it, in French; checked before it runs. By default
    // it takes no argument beyond its options.
    virtual Done check(const QCommandLineParser& parsed) const;
    // Does what it is asked. `program` is the program's name as it was called, for messages.
    virtual VerbAnswer run(const QCommandLineParser& parsed, const QString& program) const = 0;

protected:
    // The refusal of an argument that no verb takes.
    static Refusal unexpected(const QString& argument);
};
