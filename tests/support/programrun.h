#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// The real program run to its end without a display, as a script runs it: its exit code and what it wrote.
// An exit code of -1 means that it crashed or did not end within a minute.
struct ProgramRun {
    int exitCode = -1;
    QString output;
    QString error;

    // The environment is the test's, less every way to a display, changed further by `adjust`.
    static ProgramRun of(const QStringList& arguments,
                         const std::function<void(QProcessEnvironment&)>& adjust = {}) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        if (adjust)
            adjust(environment);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ILVANE_BINARY), arguments);
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            return {};
        }
        if (program.exitStatus() != QProcess::NormalExit)
            return {};
        return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
                QString::fromUtf8(program.readAllStandardError())};
    }
};
