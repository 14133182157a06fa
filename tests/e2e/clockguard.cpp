// Keeps the system clock safe for a test that sets it (tst_clockcorrection.cpp).
//
//     ilvane-clockguard TEST_PID AHEAD_SECONDS DEADLINE_SECONDS
//
// Started before the clock is touched, it notes the true time as an offset from CLOCK_BOOTTIME, which
// setting the clock does not move, and sets the clock AHEAD_SECONDS ahead. It sets it right again from
// that offset, to the microsecond, when the test asks (SIGUSR1), when the test ends however it ends (a
// crash, a kill at the test's timeout), when it is told to end (SIGTERM, SIGINT, SIGHUP), and at the latest
// DEADLINE_SECONDS after its start. It runs in a session of its own, so that what ends the test does not
// end it.
//
// Standard output: "ahead" once the clock is ahead, "right" once it is right again; or "refused: <reason>"
// (exit code 2) when the clock cannot be set: the test needs root or the capability CAP_SYS_TIME.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::int64_t NsPerSecond = 1'000'000'000;

volatile std::sig_atomic_t setRightAsked = 0;

void askSetRight(int) {
    setRightAsked = 1;
}

std::int64_t nowNs(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return std::int64_t(t.tv_sec) * NsPerSecond + t.tv_nsec;
}

bool setClockNs(std::int64_t ns) {
    const timespec t{time_t(ns / NsPerSecond), long(ns % NsPerSecond)};
    return ::clock_settime(CLOCK_REALTIME, &t) == 0;
}

// The true time less CLOCK_BOOTTIME, read between two readings of the latter.
std::int64_t trueOffsetNs() {
    const std::int64_t before = nowNs(CLOCK_BOOTTIME);
    const std::int64_t wall = nowNs(CLOCK_REALTIME);
    const std::int64_t after = nowNs(CLOCK_BOOTTIME);
    return wall - (before + (after - before) / 2);
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TEST_PID AHEAD_SECONDS DEADLINE_SECONDS\n", argv[0]);
        return 1;
    }
    const pid_t test = pid_t(std::atol(argv[1]));
    const std::int64_t ahead = std::atoll(argv[2]) * NsPerSecond;
    const std::int64_t deadline = nowNs(CLOCK_BOOTTIME) + std::atoll(argv[3]) * NsPerSecond;

    ::setsid();
    struct sigaction action {};
    action.sa_handler = askSetRight;
    for (const int signal : {SIGUSR1, SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    // Readable once the test has ended, even before its parent reaps it.
    const int testEnds = int(::syscall(SYS_pidfd_open, test, 0));

    const std::int64_t offset = trueOffsetNs();
    if (!setClockNs(nowNs(CLOCK_BOOTTIME) + offset + ahead)) {
        std::printf("refused: %s\n", std::strerror(errno));
        std::fflush(stdout);
        return 2;
    }
    say("ahead");

    while (!setRightAsked && nowNs(CLOCK_BOOTTIME) < deadline) {
        if (testEnds >= 0) {
            pollfd watched{testEnds, POLLIN, 0};
            if (::poll(&watched, 1, 100) > 0)
                break;
        } else {
            if (::kill(test, 0) != 0 && errno == ESRCH)
                break;
            ::usleep(100'000);
        }
    }

    // The clock may have been set right meanwhile (by time synchronisation): within a millisecond of the
    // true time it is left alone.
    const bool right = std::llabs(nowNs(CLOCK_REALTIME) - (nowNs(CLOCK_BOOTTIME) + offset)) < 1'000'000;
    if (!right && !setClockNs(nowNs(CLOCK_BOOTTIME) + offset)) {
        std::printf("not set right: %s\n", std::strerror(errno));
        std::fflush(stdout);
        return 3;
    }
    say("right");
    return 0;
}
