#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when the wall clock jumps: set by the user or by time synchronisation, or resumed after the
// machine slept. A timer file descriptor on the real-time clock, armed far in the future and cancelled
// by the kernel on every such jump, costs nothing while the clock runs on.
class WallClockWatch final : public QObject {
    Q_OBJECT
public:
    explicit WallClockWatch(QObject* parent = nullptr);
    ~WallClockWatch() override;

    bool isWatching() const { return fd_ >= 0; }

signals:
    void jumped();

private:
    void arm();
    void onReadable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
