#pragma once

#include <QObject>
#include <QTimer>

class Clock;

// Calls back right after every second boundary of the wall clock, and only while started: the main
// window's time and date labels run with it while the window is visible, and nothing wakes otherwise.
class ClockLabelTicker final : public QObject {
    Q_OBJECT
public:
    ClockLabelTicker(const Clock& clock, QObject* parent = nullptr);
    void start();
    void stop();
    bool isRunning() const { return timer_.isActive(); }

signals:
    void tick();

private:
    void scheduleNext();
    const Clock& clock_;
    QTimer timer_;
};
