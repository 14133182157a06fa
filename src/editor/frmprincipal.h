#pragma once

#include "store/alertlistmodel.h"
#include "store/startupsequence.h"
#include "tray/trayhost.h"

#include <QWidget>

#include <functional>

struct AppContext;
class AlertListFrame;
class ClockLabelTicker;
class ClockPopup;
class TrayActions;
class TrayIcon;
class frmSmall;
class QLabel;
class QPushButton;
class QTreeWidget;

// The main window: the alert editor and the list of stored alerts, the options panel, the current time
// and date. It is the program's start object: its start-up loads the active profile.
class frmPrincipal final : public QWidget, private StartupHost, private TrayHost {
    Q_OBJECT
public:
    // Without a tray icon given, the desktop's tray holds the icon (tests hand in a fake one).
    explicit frmPrincipal(AppContext& context, QWidget* parent = nullptr, TrayIcon* trayIcon = nullptr);
    ~frmPrincipal() override;

    // The window's load: the start-up sequence.
    StartupSequence::Outcome runStartup(const StartupSequence::Environment& environment);

    // Clears the alert list and fills it again from the active profile file.
    void ReloadAlertList();

    AlertListModel& alertList() { return alerts_; }
    AlertListFrame* alertListFrame() const { return listFrame_; }

    // Refreshes the current time and date labels.
    void refreshClockLabels();

    // The tray window with the icon and its menu, and the clock popup.
    frmSmall& trayWindow() { return *tray_; }
    ClockPopup& clockPopup() { return *clockPopup_; }
    // Shows the picture of the paused program in place of the active one's (true), or back.
    void setInactivePictureHook(std::function<void(bool inactive)> hook) {
        inactivePictureHook_ = std::move(hook);
    }

    // Brings the window on screen, in front (the tray's "Ouvrir", the clock's open button, a second start).
    void showMainWindow() override;

    // "&Fermer la fenêtre": the window goes, the program lives on in the tray.
    void cmdClose_Click();
    // "&Quitter": asks first while alerts are still to come today.
    void cmdEND_Click();

signals:
    // The program is to end now.
    void programEndRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The close box ends the program, without asking.
    void closeEvent(QCloseEvent* event) override;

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

    // TrayHost (the scheduling timer and the caption are shared with the start-up's requests)
    void showInactiveState(bool inactive) override;
    void endProgram() override;

    void buildTray(TrayIcon& trayIcon);
    void buildWindow();
    QWidget* buildTimeFrames();
    // Hides the window behind the tray icon; without a tray on the desktop, minimises it instead so that
    // it stays reachable.
    void putAwayToTray();

    AppContext& context_;
    AlertListModel alerts_;
    AlertListFrame* listFrame_ = nullptr;
    QLabel* Label1_ = nullptr; // current time
    QLabel* Label2_ = nullptr; // current date
    QLabel* lblInactif_ = nullptr;
    QTreeWidget* ListView2_ = nullptr;
    ClockLabelTicker* TimerTime_ = nullptr;
    frmSmall* tray_ = nullptr;
    ClockPopup* clockPopup_ = nullptr;
    TrayActions* trayActions_ = nullptr;
    std::function<void(bool)> inactivePictureHook_;
};
