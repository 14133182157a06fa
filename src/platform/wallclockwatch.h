#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when the wall clock jumps: set by the user or by time synchronisation, or resumed after the
// machine slept. The program keeps one, handed to every part that must hear of a jump as the clock is
// (Platform), so that they all hear of the same jumps; tests hand in a fake that they trigger.
class WallClockWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void jumped();
};

// The system's: a timer file descriptor on the real-time clock, armed far in the future and cancelled by
// the kernel on every such jump, costs nothing while the clock runs on.
class SystemWallClockWatch final : public WallClockWatch {
    Q_OBJECT
public:
    explicit SystemWallClockWatch(QObject* parent = nullptr);
    ~SystemWallClockWatch() override;

private:
    void arm();
    void onReadable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
