#pragma once

#include <QObject>
#include <QTimer>

// A single-shot timer behind an interface: the windows that sleep until a moment of the clock (the next
// midnight, the end of a wait, the next step of an animation) ask one of these, and tests fire it
// themselves instead of waiting for it.
class SingleShotTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Fires once, `ms` milliseconds from now; a running countdown is replaced.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

class QtSingleShotTimer final : public SingleShotTimer {
    Q_OBJECT
public:
    explicit QtSingleShotTimer(QObject* parent = nullptr);
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};
