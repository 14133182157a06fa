#pragma once

#include "platform/clock.h"
#include "scheduler/waketimer.h"

#include <QDateTime>

// A timer left to the test: it only records what was asked, and fires when the test says so, after the
// test has moved the clock. Given the clock, it also notes the moment it was asked to fire at.
class ManualWakeTimer final : public WakeTimer {
public:
    explicit ManualWakeTimer(const Clock* clock = nullptr) : clock_(clock) {}

    void startIn(qint64 ms) override {
        requested = ms;
        armed = true;
        ++starts;
        if (clock_)
            due = clock_->now().addMSecs(ms);
    }
    void stop() override { armed = false; }
    bool isActive() const override { return armed; }

    // Fires now, as if the delay had passed.
    void fire() {
        armed = false;
        emit timeout();
    }

    qint64 requested = -1;
    bool armed = false;
    int starts = 0;
    QDateTime due; // with a clock only

private:
    const Clock* clock_ = nullptr;
};
