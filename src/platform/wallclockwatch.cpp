#include "platform/wallclockwatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

SystemWallClockWatch::SystemWallClockWatch(QObject* parent) : WallClockWatch(parent) {
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return;
    arm();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SystemWallClockWatch::onReadable);
}

SystemWallClockWatch::~SystemWallClockWatch() {
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void SystemWallClockWatch::arm() {
    // An expiry that never comes (a century ahead); only the cancellation matters.
    itimerspec expiry{};
    expiry.it_value.tv_sec = ::time(nullptr) + time_t(100) * 365 * 24 * 3600;
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &expiry, nullptr);
}

void SystemWallClockWatch::onReadable() {
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN)
        return;
    // ECANCELED: the clock was set. Arm again for the next jump.
    arm();
    emit jumped();
}
