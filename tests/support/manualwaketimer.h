#pragma once

#include "scheduler/waketimer.h"

// The scheduler's sleep, left to the test: it only records what was asked, and the test wakes the
// scheduler itself when it has moved the clock.
class ManualWakeTimer final : public WakeTimer {
public:
    void startIn(qint64 ms) override {
        requested = ms;
        armed = true;
    }
    void stop() override { armed = false; }
    qint64 requested = -1;
    bool armed = false;
};
