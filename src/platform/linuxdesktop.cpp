#include "platform/linuxdesktop.h"

#include "platform/commandline.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

namespace {

// A program that is not there is reported by `missingName`, else by its own name.
Done startDetached(const QString& program, const QStringList& arguments, const QString& missingName = {}) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QDir::homePath());
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return {};
    // Say why in the system's words when the program is not there.
    const bool named = program.contains(QLatin1Char('/'));
    if ((named && !QFileInfo::exists(program)) ||
        (!named && QStandardPaths::findExecutable(program).isEmpty()))
        return fileRefusal(systemErrorText(ENOENT) + QStringLiteral(" : ") +
                           (missingName.isEmpty() ? program : missingName));
    return fileRefusal(process.errorString());
}

} // namespace

void LinuxDesktop::openDocument(const QString& target) {
    (void)startDetached(QStringLiteral("xdg-open"), {target});
}

Done LinuxDesktop::runCommandLine(const QString& commandLine, WindowMode) {
    const CommandLine line = CommandLine::resolve(commandLine);
    switch (line.kind) {
    case CommandLine::Kind::Run:
        return startDetached(line.program, line.arguments, line.missingName);
    case CommandLine::Kind::OpenWithDefault:
        return startDetached(QStringLiteral("xdg-open"), {line.program});
    case CommandLine::Kind::Nothing:
        break;
    }
    // Nothing to start: refused as a program that is not there.
    return Refusal{systemErrorText(ENOENT)};
}

LinuxDesktop::LinuxDesktop() : bell_([] { QApplication::beep(); }) {}

void LinuxDesktop::beep() {
    bell_.ring();
}

void LinuxDesktop::prepareBeep() {
    bell_.prepare();
}
