#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the program the ordinary way, as "Quitter" does: the signal handler only
// writes the signal's number into a pipe; the event loop reads it, says which signal came and asks for the
// end, so that the windows, the icon, the lock and the bus name are given up in order. One at a time.
class StopSignals final : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // "SIGTERM" for SIGTERM, and so on.
    static QString nameOf(int number);

private:
    void readSignals();
    QSocketNotifier* notifier_ = nullptr;
};
