#include "tray/singleshottimer.h"

QtSingleShotTimer::QtSingleShotTimer(QObject* parent) : SingleShotTimer(parent) {
    timer_.setSingleShot(true);
    // Long waits (to midnight) must not drift by the few percent a coarse timer allows.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SingleShotTimer::timeout);
}
