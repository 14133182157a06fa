/*
 * Implements PreciseWakeTimer on a monotonic timer file descriptor watched by a QSocketNotifier,
 * or on a single-shot precise QTimer when the descriptor cannot be created. Both paths end in
 * expired(), which clears armed_ and emits timeout; armed_ is what isActive reports.
 */
#include "scheduler/waketimer.h"

#include <QSocketNotifier>

#include <cstdint>
#include <ctime>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

PreciseWakeTimer::PreciseWakeTimer(QObject* parent) : WakeTimer(parent) {
    // Monotonic, so a wall-clock jump neither shortens nor stretches the wait; non-blocking, so a
    // read with nothing pending returns at once.
    fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            std::uint64_t expirations = 0;
            // The read drains the expiry count; timeout is emitted only when a full 8-byte count
            // came back, so a wake with nothing pending emits nothing.
            if (::read(fd_, &expirations, sizeof expirations) == sizeof expirations)
                expired();
        });
        return;
    }
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fallback_, &QTimer::timeout, [this] { expired(); });
}

PreciseWakeTimer::~PreciseWakeTimer() {
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void PreciseWakeTimer::startIn(qint64 ms) {
    armed_ = true;
    if (fd_ < 0) {
        // QTimer takes an int: a negative delay becomes 0 and one beyond the int range is cut to
        // it.
        fallback_.start(int(qBound<qint64>(0, ms, qint64(std::numeric_limits<int>::max()))));
        return;
    }
    itimerspec expiry{};
    if (ms <= 0) {
        expiry.it_value.tv_nsec = 1; // as soon as possible: a zero expiry would disarm the timer
    } else {
        expiry.it_value.tv_sec = time_t(ms / 1000);
        // For example 1500 ms gives 1 s and 500000000 ns.
        expiry.it_value.tv_nsec = long(ms % 1000) * 1000000;
    }
    ::timerfd_settime(fd_, 0, &expiry, nullptr);
}

void PreciseWakeTimer::stop() {
    armed_ = false;
    if (fd_ < 0) {
        fallback_.stop();
        return;
    }
    // Setting the timer also drops an expiry that was not read yet.
    const itimerspec disarmed{};
    ::timerfd_settime(fd_, 0, &disarmed, nullptr);
}

void PreciseWakeTimer::expired() {
    // Cleared before the signal, so a handler that calls startIn leaves the timer armed.
    armed_ = false;
    emit timeout();
}
