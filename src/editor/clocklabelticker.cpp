#include "editor/clocklabelticker.h"

#include "platform/clock.h"

ClockLabelTicker::ClockLabelTicker(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        emit tick();
        scheduleNext();
    });
}

void ClockLabelTicker::start() {
    emit tick();
    scheduleNext();
}

void ClockLabelTicker::stop() {
    timer_.stop();
}

void ClockLabelTicker::scheduleNext() {
    // A few milliseconds past the boundary, so that the new second has surely begun.
    const int msIntoSecond = clock_.now().time().msec();
    timer_.start(1000 - msIntoSecond + 3);
}
