#pragma once

#include <QTimer>

#include <functional>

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

// A single-shot timer precise to the millisecond.
class PreciseWakeTimer final : public WakeTimer {
public:
    PreciseWakeTimer();
    void startIn(qint64 ms) override;
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};
