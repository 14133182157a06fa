#pragma once

#include "scheduler/alertfiring.h"

#include <QObject>

#include <functional>

struct AppContext;
class frmIlvane;

// ShowAlertPopup for the scheduler and the start-up: creates the popup for a due alert, sets its two
// buttons, beeps and shows it modally until it closes.
class AlertPopupPresenter final : public QObject, public AlertPopupShower {
    Q_OBJECT
public:
    explicit AlertPopupPresenter(AppContext& context, QObject* parent = nullptr);

    // Shows the tray window after the popup's first button closed it. Nothing until the tray connects.
    std::function<void()> showTrayWindow;
    // Ends the program after the system accepted a shut down, restart or log off: by default it leaves every
    // running event loop. An alert of the start-up fires before the main loop runs: whoever starts that
    // loop asks programEnding() first.
    std::function<void()> endProgram;
    // Brings the popup of this alert back after a delay in minutes (a message popup's "Rappeler dans").
    // Unset, message popups offer no snooze.
    std::function<void(const AlertRecord& record, int minutes)> snooze;
    // An exit request was accepted, or the program quit while a popup was open: no further popup opens.
    bool programEnding() const override { return programEnding_; }

    bool alertPopupOpen() const override;
    void ShowAlertPopup(const DueAlert& alert) override;
    // The popup for the shared current record with both buttons as designed (the skin page's preview),
    // without a beep; returns when it closes.
    void showForCurrentRecord();

signals:
    // The popup is about to be shown modally.
    void popupShown(frmIlvane* popup);

private:
    void run(frmIlvane& popup);
    AppContext& context_;
    bool programEnding_ = false;
};
