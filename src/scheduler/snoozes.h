#pragma once

#include "scheduler/snoozefile.h"
#include "scheduler/waketimer.h"

#include <QList>
#include <QObject>

#include <array>
#include <memory>

struct AppContext;
class AlertFiring;

// The snoozed alerts: a message popup asked to come again after a delay. Each comes once, at its time, in
// the same popup marked as delayed; one whose alert was deleted from its profile meanwhile (no record
// with the same date, time and message) is dropped. They are kept in the program's folder, so that they
// come after a restart too, at once when their time passed meanwhile. Like every alert they wait while
// the program is inactive and while another alert popup is open.
class Snoozes final : public QObject {
    Q_OBJECT
public:
    // The delays offered, in minutes.
    static constexpr std::array<int, 5> DelayChoices{5, 10, 15, 30, 60};

    Snoozes(AppContext& context, AlertFiring& firing, std::unique_ptr<WakeTimer> timer = {},
            QObject* parent = nullptr);
    ~Snoozes() override;

    // The popup of this record, from the active profile, is to come again in `minutes`.
    void snooze(const AlertRecord& record, int minutes);

    // Active: what is due comes now, the rest at its time. The first start reads the file.
    void start();
    // Inactive: nothing comes until the next start.
    void stop();
    // Brings what is due and plans the next wake.
    void wake();
    // An alert popup closed: what waited for it may come.
    void alertPopupClosed();

    const QList<Snooze>& pending() const { return pending_; }

private:
    QString filePath() const;
    void save();
    void plan();
    // Whether the alert is still in its profile.
    bool stillStored(const Snooze& snooze) const;

    AppContext& context_;
    AlertFiring& firing_;
    std::unique_ptr<WakeTimer> timer_;
    QList<Snooze> pending_; // in the order of their moments
    bool loaded_ = false;
    bool active_ = false;
    bool firing_now_ = false;
};
