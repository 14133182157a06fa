#pragma once

#include "verb.h"

#include <QCommandLineParser>
#include <QStringList>

#include <memory>
#include <optional>

// The program's command line, read once, before any window system is reached, so that its answers come
// without a display: the one verb it asks for with the parsed arguments, or the refusal of a mistaken
// line, or nothing (the program starts). Qt's own options (-platform, -style, ...) pass through untouched
// for QApplication. "--help" and "--version" answer whatever else the line holds.
class ProgramArguments {
public:
    static ProgramArguments read(const QStringList& arguments);

    // The verb to run; none when the program is to start (or the line was refused).
    const Verb* verb() const { return verb_; }
    // Why the line was refused, in French: the program ends with the code 2 (ExitCodes::Refused).
    const std::optional<Refusal>& refusal() const { return refusal_; }
    const QCommandLineParser& parsed() const { return *parser_; }
    // The program's name as it was called, for messages.
    const QString& program() const { return program_; }

    // What the program says of a refused line, to standard error.
    QString refusalText() const;

    // Every option the program knows: the verbs' in the order of their table, then Qt's, hidden from the
    // help.
    static QList<QCommandLineOption> allOptions();

private:
    ProgramArguments() = default;

    std::unique_ptr<QCommandLineParser> parser_;
    const Verb* verb_ = nullptr;
    std::optional<Refusal> refusal_;
    QString program_;
};
