#pragma once

#include <QDateTime>

// The one source of the current date and time. Everything that reads the time asks it, so that tests
// can set and advance the time instead of waiting for it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
