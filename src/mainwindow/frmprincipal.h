#pragma once

#include "options/optionshost.h"
#include "options/optionssettings.h"
#include "scheduler/duealert.h"
#include "scheduler/scheduleindex.h"
#include "store/alertlistmodel.h"
#include "store/editorstate.h"
#include "store/startupsequence.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

struct AppContext;
class AlertEditor;
class AlertFiring;
class AlertListFrame;
class AlertPopupPresenter;
class EditorController;
class ListTitleSorting;
class ProfileFollower;
class Scheduler;
class Snoozes;
class ClockLabelTicker;
class ClockPopup;
class TrayActions;
class TrayIcon;
class frameOptions;
class frmHelp;
class frmSmall;
class MissedAlertsWindow;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class CalendarWork;
class SyncService;

// The main window: the alert editor and the list of stored alerts, the options panel, the current time
// and date. It is the program's start object: its start-up loads the active profile.
//
// The program lives in the tray most of the time, so the window's controls are built only when it is
// first shown, or when one of them is asked for: until then the requests made of the editor and the
// options' clock box are kept and handed to them once they exist; the clock labels and the inactive look
// are read then from the clock and the program's state.
class frmPrincipal final : public QWidget {
    Q_OBJECT
public:
    // Without a tray icon given, the desktop's tray holds the icon (tests hand in a fake one).
    explicit frmPrincipal(AppContext& context, QWidget* parent = nullptr, TrayIcon* trayIcon = nullptr);
    ~frmPrincipal() override;

    // The window's load: the start-up sequence.
    StartupSequence::Outcome runStartup(const StartupSequence::Environment& environment);
    // Whether the start-up put the program in the tray, the main window hidden.
    bool wentToTray() const { return inTray_; }

    // Clears the alert list and fills it again from the active profile file.
    void ReloadAlertList();

    AlertListModel& alertList() { return alerts_; }
    // The window's controls, built when it is first shown or when they are first asked for here.
    void buildControls();
    bool controlsBuilt() const { return editor_ != nullptr; }
    AlertListFrame* alertListFrame() { return built(listFrame_); }
    // The alert editor on the left: its public clicks are what the scheduler and the tray connect to.
    AlertEditor* alertEditor() { return built(editor_); }
    EditorController* editorController() { return built(editorController_); }
    ProfileFollower* profileFollower() const { return follower_; }
    ListTitleSorting* listSorting() { return built(listSorting_); }

    // Refreshes the current time and date labels.
    void refreshClockLabels();

    // The alerts that fire: the scheduler, how a due alert is fired (with the editor's selections) and the
    // alert popups (with the tray window and the end of the program after an exit request).
    Scheduler& scheduler() { return *scheduler_; }
    // The alerts whose popup asked to come again later.
    Snoozes& snoozes() { return *snoozes_; }
    AlertFiring& alertFiring() { return *firing_; }
    AlertPopupPresenter& alertPopups() { return *popups_; }
    // The options panel, shown in place of the editor while open.
    frameOptions* optionsPanel() { return built(optionsPanel_); }
    bool optionsOpen() const;
    // What the options and help ask of the main window, the popup, the scheduler and the tray.
    OptionsHost& optionsRequests() { return *optionsHost_; }
    // The sync of the active profile with its calendar, made by the start-up; none before.
    SyncService* syncService() const { return sync_.get(); }
    // The work on calendars (files and servers): the calendar helper's process, unless another is given
    // before the start-up (tests do it in their own process).
    CalendarWork& calendarWork();
    void useCalendarWork(CalendarWork& work);

    // The tray window with the icon and its menu, and the clock popup.
    frmSmall& trayWindow() { return *tray_; }
    // The window of missed alerts while it is open.
    MissedAlertsWindow* missedAlertsWindow() const;
    ClockPopup& clockPopup() { return *clockPopup_; }

    // Showing builds the controls first.
    void setVisible(bool visible) override;

    // Brings the window on screen, in front (the tray's "Ouvrir", the clock's open button, a second start).
    void showMainWindow();

    // "&Fermer la fenêtre": the window goes, the program lives on in the tray.
    void closeToTray();
    // "&Quitter": asks first while alerts are still to come today.
    void quitAskingFirst();

signals:
    // The program is to end now, for this reason.
    void programEndRequested(const QString& why);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The close box ends the program, without asking.
    void closeEvent(QCloseEvent* event) override;

private:
    // The start-up's requests
    void followStartup(StartupSequence& startup);
    void stopSchedulerTimer();
    void startSchedulerTimer();
    void disableNtSystemActions();
    // A kind or an action selected in the editor, by the start-up or by a due alert.
    void selectInEditor(EditorChoice choice);
    void setCaption(const QString& caption);
    void setDateLabel(const QString& date);
    void selectFirstKind();
    void clearAlertList();
    void applyStartRules(const AlertRecord& record);
    void reportUnreadableProfile(const QString& path, const QString& error);
    void listFilledFrom(const ProfileBytes& profile);
    void goToTray();

    // The options' and the help's request to leave for the tray.
    void leaveToTray();

    // The tray's requests (the scheduling timer and the caption are shared with the start-up's)
    void switchScheduling(bool active);
    void showInactiveState(bool inactive);

    QWidget* buildTimeFrames();
    void buildOptionsPanel(QVBoxLayout& root);
    // The requests made before the controls existed, handed to them.
    void catchUpControls();
    template <class Control> Control* built(Control* const& control) {
        buildControls();
        return control;
    }
    // The clock popup switched on or off, from the tray's entry or the options' box.
    void switchClock(bool on);
    void followClockBox(bool on);
    void buildTray(TrayIcon& trayIcon);
    void connectSubsystems();
    // Hides the window behind the tray icon, or minimises it when the desktop has no tray.
    void hideBehindTray();
    void openOrCloseOptions();
    void openOptions();
    void closeOptions();
    void showHelp();
    void showAbout();
    void showAboutFromTray();
    // The scheduler's missed alerts, kept across runs by the last second it evaluated.
    void connectMissedAlerts();
    void keepEvaluatedSecond(const QDateTime& reading);
    void listMissedAlerts(const QList<ScheduleIndex::Occurrence>& alerts);

    AppContext& context_;
    AlertListModel alerts_;
    AlertListFrame* listFrame_ = nullptr;
    AlertEditor* editor_ = nullptr;
    ProfileFollower* follower_ = nullptr;
    EditorController* editorController_ = nullptr;
    ListTitleSorting* listSorting_ = nullptr;
    QLabel* timeLabel_ = nullptr; // current time
    QLabel* dateLabel_ = nullptr; // current date
    QLabel* inactiveLabel_ = nullptr;
    ClockLabelTicker* clockTicker_ = nullptr;
    AlertPopupPresenter* popups_ = nullptr;
    std::unique_ptr<AlertFiring> firing_;
    Scheduler* scheduler_ = nullptr;
    Snoozes* snoozes_ = nullptr;

    QFrame* editorFrame_ = nullptr;
    frameOptions* optionsPanel_ = nullptr;
    QPushButton* optionsButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QPushButton* aboutButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPointer<frmHelp> help_;
    QPointer<MissedAlertsWindow> missed_;
    OptionsHost* optionsHost_ = nullptr;

    frmSmall* tray_ = nullptr;
    ClockPopup* clockPopup_ = nullptr;
    TrayActions* trayActions_ = nullptr;
    bool inTray_ = false; // the start-up hid the window behind the tray icon
    bool placed_ = false; // placed at the centre of the screen when first shown

    // What was asked of the controls before they were built.
    struct EarlyRequests {
        std::optional<ScheduleKind> kind;
        std::optional<ContentAction> action;
        bool ntSystemActionsDisabled = false;
    };
    EarlyRequests early_;
    // The clock popup's choice: read from the settings at start, switched since by the tray or the options.
    OptionsSettings::ClockChoice clockChoice_;
    // The sync of the profile in use with its calendar, and the window of a profile's sync.
    void followSync();
    void openSyncWindow(const QString& profileName);
    std::unique_ptr<CalendarWork> ownWork_;
    CalendarWork* work_ = nullptr;
    std::unique_ptr<SyncService> sync_;
};
