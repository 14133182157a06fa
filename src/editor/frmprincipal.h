#pragma once

#include "store/alertlistmodel.h"
#include "store/startupsequence.h"

#include <QWidget>

#include <memory>

struct AppContext;
class AlertFiring;
class AlertListFrame;
class AlertPopupPresenter;
class Scheduler;
class ClockLabelTicker;
class QLabel;
class QPushButton;
class QTreeWidget;

// The main window: the alert editor and the list of stored alerts, the options panel, the current time
// and date. It is the program's start object: its start-up loads the active profile.
class frmPrincipal final : public QWidget, private StartupHost {
    Q_OBJECT
public:
    explicit frmPrincipal(AppContext& context, QWidget* parent = nullptr);
    ~frmPrincipal() override;

    // The window's load: the start-up sequence.
    StartupSequence::Outcome runStartup(const StartupSequence::Environment& environment);

    // Clears the alert list and fills it again from the active profile file.
    void ReloadAlertList();

    AlertListModel& alertList() { return alerts_; }
    AlertListFrame* alertListFrame() const { return listFrame_; }

    // Refreshes the current time and date labels.
    void refreshClockLabels();

    // The alerts that fire: the scheduler, how a due alert is fired (with the editor's selections) and the
    // alert popups (with the tray window and the end of the program after an exit request).
    Scheduler& scheduler() { return *scheduler_; }
    AlertFiring& alertFiring() { return *firing_; }
    AlertPopupPresenter& alertPopups() { return *popups_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // StartupHost
    void stopSchedulerTimer() override;
    void startSchedulerTimer() override;
    void disableNtSystemActions() override;
    void setCaption(const QString& caption) override;
    void setDateLabel(const QString& date) override;
    void selectFirstKind() override;
    void clearAlertList() override;
    void addAlertRow(const AlertRow& row) override;
    void applyStartRules(const AlertRecord& record) override;
    void reportUnreadableProfile(const QString& path, const QString& error) override;
    void buildTodayList() override;
    void goToTray() override;

    void buildWindow();
    QWidget* buildTimeFrames();

    AppContext& context_;
    AlertListModel alerts_;
    AlertListFrame* listFrame_ = nullptr;
    QLabel* Label1_ = nullptr; // current time
    QLabel* Label2_ = nullptr; // current date
    QTreeWidget* ListView2_ = nullptr;
    ClockLabelTicker* TimerTime_ = nullptr;
    AlertPopupPresenter* popups_ = nullptr;
    std::unique_ptr<AlertFiring> firing_;
    Scheduler* scheduler_ = nullptr;
};
