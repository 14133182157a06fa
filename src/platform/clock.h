#pragma once

#include <QDateTime>
#include <QElapsedTimer>

// The one source of the current date and time. Everything that reads the time asks it, so that tests
// can set and advance the time instead of waiting for it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time
    // Milliseconds that run steadily while the machine is awake and stand still while it sleeps; setting
    // the wall clock moves them not. Compared with the wall clock, they tell a late wake from a jump.
    virtual qint64 steadyMs() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock() { steady_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 steadyMs() const override { return steady_.elapsed(); }

private:
    QElapsedTimer steady_; // the monotonic clock, which stands still while the machine sleeps
};
