#include "tray/stopsignals.h"

#include "tray/programend.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const int Stops[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe from the signal handler to the event loop: [0] is read, [1] is written.
int pipeEnds[2] = {-1, -1};

void onStop(int number) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // The write end does not block: when the pipe is full, enough signals are waiting already.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readSignals);
    struct sigaction action {};
    action.sa_handler = onStop;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : Stops) {
        // A signal the program was started to ignore (SIGHUP under nohup) stays ignored.
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaction(number, &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    if (!notifier_)
        return;
    struct sigaction current {};
    for (const int number : Stops)
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == onStop)
            std::signal(number, SIG_DFL);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

QString StopSignals::nameOf(int number) {
    const char* name = sigabbrev_np(number);
    return name ? QStringLiteral("SIG") + QLatin1String(name) : QStringLiteral("signal %1").arg(number);
}

void StopSignals::readSignals() {
    unsigned char byte = 0;
    int first = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1)
        if (first == 0)
            first = byte;
    if (first != 0)
        ProgramEnd::request(QStringLiteral("signal %1 reçu, fin du programme").arg(nameOf(first)));
}
