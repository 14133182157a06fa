#include "tray/programend.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace ProgramEnd {

namespace {

// Read and set from signal handlers as well. A failure (a fatal message, a deadly signal) is written even
// after the reason of an asked end: it went wrong on the way out, which the reason does not tell. The abort
// that follows a fatal message is the same failure.
std::atomic<bool> reasonWritten{false};
std::atomic<bool> failureWritten{false};
static_assert(std::atomic<bool>::is_always_lock_free);

QtMessageHandler previousHandler = nullptr;
// The last warning of Qt: a library that calls exit() usually warned first (the X11 connection broke).
std::mutex warningGuard;
QString lastWarning;

void writeAll(const char* text, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, size);
        if (written <= 0)
            return;
        text += written;
        size -= size_t(written);
    }
}

void writeLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QByteArray line = QStringLiteral("ilvane: %1\n").arg(text.trimmed()).toUtf8();
    writeAll(line.constData(), size_t(line.size()));
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    switch (type) {
    case QtFatalMsg:
        // Qt aborts when this returns.
        if (!failureWritten.exchange(true))
            writeLine(QStringLiteral("erreur fatale de Qt : ") + message);
        return;
    case QtCriticalMsg:
        writeLine(QStringLiteral("erreur de Qt : ") + message);
        return;
    case QtWarningMsg: {
        const std::lock_guard<std::mutex> lock(warningGuard);
        lastWarning = message;
        break;
    }
    case QtDebugMsg:
    case QtInfoMsg:
        break;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

void atExit() {
    const std::lock_guard<std::mutex> lock(warningGuard);
    say(lastWarning.isEmpty()
            ? QStringLiteral("fin par exit() dans une bibliothèque")
            : QStringLiteral("fin par exit() dans une bibliothèque, après : ") + lastWarning);
}

// The signals whose default action ends the program at once, beside the stop signals that end it cleanly
// (StopSignals): a crash, an abort, a limit of the system reached, a signal that nothing here expects.
const int DeadlySignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,  SIGTRAP,   SIGSYS,
                             SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF,
                             SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR,  SIGSTKFLT};

struct DeadlySignal {
    struct sigaction previous;
    char line[64]; // written ahead: a signal handler cannot build it
};
DeadlySignal deadly[std::size(DeadlySignals)];

// Says which signal ends the program, then lets whoever handled it before (the default action, or a
// sanitizer's report) have it.
void onDeadlySignal(int number, siginfo_t* info, void*) {
    for (size_t i = 0; i < std::size(DeadlySignals); ++i) {
        if (DeadlySignals[i] != number)
            continue;
        if (!failureWritten.exchange(true))
            writeAll(deadly[i].line, std::strlen(deadly[i].line));
        sigaction(number, &deadly[i].previous, nullptr);
    }
    // A fault comes back when the instruction runs again; a signal that was sent must be sent again.
    if (info->si_code <= 0)
        raise(number);
}

} // namespace

void onlyOnRequest() {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(false);
}

// Where the handler of a deadly signal runs: a stack of its own, since the stack the program was on may
// be the one that overflowed (a recursion over outside input gone too deep), and then no line could be
// written on it.
alignas(16) static char alternateStack[64 * 1024];

void reportUnaskedEnds() {
    previousHandler = qInstallMessageHandler(handleMessage);
    std::atexit(atExit);
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onDeadlySignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(DeadlySignals); ++i) {
        // A signal the program was started to ignore stays ignored: it ends nothing.
        sigaction(DeadlySignals[i], nullptr, &deadly[i].previous);
        if (deadly[i].previous.sa_handler == SIG_IGN)
            continue;
        const char* name = sigabbrev_np(DeadlySignals[i]);
        std::snprintf(deadly[i].line, sizeof deadly[i].line, "ilvane: arrêt brutal sur le signal SIG%s\n",
                      name ? name : "?");
        sigaction(DeadlySignals[i], &action, nullptr);
    }
}

namespace {
std::atomic<bool> endRequested{false};
} // namespace

void request(const QString& why) {
    say(why);
    endRequested = true;
    QCoreApplication::exit(0);
}

bool requested() {
    return endRequested.load();
}

void say(const QString& why) {
    if (!failureWritten.load() && !reasonWritten.exchange(true))
        writeLine(why);
}

} // namespace ProgramEnd
