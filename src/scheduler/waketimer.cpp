#include "scheduler/waketimer.h"

#include <limits>

PreciseWakeTimer::PreciseWakeTimer() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (onTimeout)
            onTimeout();
    });
}

void PreciseWakeTimer::startIn(qint64 ms) {
    timer_.start(int(qBound<qint64>(0, ms, qint64(std::numeric_limits<int>::max()))));
}
