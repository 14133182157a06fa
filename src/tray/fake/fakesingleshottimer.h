#pragma once

#include "tray/singleshottimer.h"

// A timer that only fires when the test says so; it remembers the delay it was last started with.
class FakeSingleShotTimer final : public SingleShotTimer {
    Q_OBJECT
public:
    using SingleShotTimer::SingleShotTimer;
    void start(int ms) override {
        interval = ms;
        active = true;
        ++starts;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }

    // Fires now, as if the delay had passed.
    void fire() {
        active = false;
        emit timeout();
    }

    int interval = -1;
    bool active = false;
    int starts = 0;
};
