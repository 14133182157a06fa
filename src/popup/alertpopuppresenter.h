#pragma once

#include "scheduler/alertfiring.h"

#include <QObject>

#include <memory>

struct AppContext;
class frmIlvane;

// ShowAlertPopup for the scheduler and the start-up: creates the popup for a due alert, sets its two
// buttons, beeps and shows it modally until it closes.
class AlertPopupPresenter final : public QObject, public AlertPopupShower {
    Q_OBJECT
public:
    explicit AlertPopupPresenter(AppContext& context, QObject* parent = nullptr);
    ~AlertPopupPresenter() override;

    // An exit request was accepted, or the program quit while a popup was open: no further popup opens.
    bool programEnding() const override { return programEnding_; }

    bool alertPopupOpen() const override;
    // Builds the next alert's popup ahead, a moment before its second (frmIlvane::prepare), and makes
    // its beep ready; the next alert shown takes the popup. One at most waits: a newer one replaces it.
    void prepareNext();
    void ShowAlertPopup(const DueAlert& alert) override;
    // The popup for the shared current record with both buttons as designed (the skin page's preview),
    // without a beep; returns when it closes.
    void showForCurrentRecord();

signals:
    // The popup is about to be shown modally.
    void popupShown(frmIlvane* popup);
    // The popup's first button closed it: the tray window is to be shown.
    void trayWindowRequested();
    // The system accepted a shut down, restart or log off: the program is to end. An alert of the start-up
    // fires before the main loop runs: whoever starts that loop asks programEnding() first.
    void programEndRequested();
    // The popup of this alert is to come back after a delay in minutes (a message popup's "Rappeler
    // dans"). While nothing is connected, message popups offer no snooze.
    void snoozeRequested(const AlertRecord& record, int minutes);

private:
    void run(frmIlvane& popup);
    AppContext& context_;
    bool programEnding_ = false;
    std::unique_ptr<frmIlvane> prepared_;
};
