#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;

// A single call back after a given time: the scheduler's sleep, and the waits of the windows that sleep
// until a moment of the clock (the next midnight, the end of a wait, the next step of an animation).
// Tests replace it to decide themselves when it fires.
class WakeTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Emits timeout once, `ms` milliseconds from now; replaces the previous request.
    virtual void startIn(qint64 ms) = 0;
    virtual void stop() = 0;
    // Whether a request waits to fire.
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

// A single-shot timer precise to the millisecond however long the sleep. The event loop's own timers end
// in a poll whose timeout the kernel may stretch by a thousandth (up to 100 ms): after a sleep of minutes
// an alert would open that much late. A timer file descriptor keeps the process's timer slack of some
// microseconds. Without one, a precise QTimer stands in.
class PreciseWakeTimer final : public WakeTimer {
    Q_OBJECT
public:
    explicit PreciseWakeTimer(QObject* parent = nullptr);
    ~PreciseWakeTimer() override;
    void startIn(qint64 ms) override;
    void stop() override;
    bool isActive() const override { return armed_; }

private:
    void expired();

    int fd_ = -1;
    bool armed_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer fallback_;
};
