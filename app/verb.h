#pragma once

#include "exitcodes.h"

#include "platform/refusable.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

// What a verb prints and how the program ends after it.
struct VerbAnswer {
    int exitCode = ExitCodes::Done;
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

    // The refusal of an argument that nothing on the line takes.
    static Refusal unexpected(const QString& argument);
    // "program : text" for standard error, with its line end. The text's "\r\n" are the program's own line
    // breaks (as a message box shows them); every other control character is shown as its escape
    // (TerminalText), as the texts from outside that a reason quotes are already, so that none can hide or
    // fake a line. `items` follow it, one a line, as a list.
    static QString errorLine(const QString& program, const QString& text, const QStringList& items = {});

protected:
    // What the verb waits on, for the codes of its refusals (ExitCodes).
    virtual ExitCodes::Reach reach() const { return ExitCodes::Reach::ThisComputer; }
    // How a refusal ends the verb: its reason on standard error, the code of its cause.
    VerbAnswer refused(const QString& program, const Refusal& refusal) const;
};
