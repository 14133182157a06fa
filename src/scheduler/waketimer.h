#pragma once

#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;

// The scheduler's one sleep: a single call back after a given time. Tests replace it to decide
// themselves when the scheduler wakes.
class WakeTimer {
public:
    virtual ~WakeTimer() = default;
    // Calls onTimeout once, `ms` milliseconds from now; replaces the previous request.
    virtual void startIn(qint64 ms) = 0;
    virtual void stop() = 0;
    std::function<void()> onTimeout;
};

// A single-shot timer precise to the millisecond however long the sleep. The event loop's own timers end
// in a poll whose timeout the kernel may stretch by a thousandth (up to 100 ms): after a sleep of minutes
// an alert would open that much late. A timer file descriptor keeps the process's timer slack of some
// microseconds. Without one, a precise QTimer stands in.
class PreciseWakeTimer final : public WakeTimer {
public:
    PreciseWakeTimer();
    ~PreciseWakeTimer() override;
    void startIn(qint64 ms) override;
    void stop() override;

private:
    void expired();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer fallback_;
};
