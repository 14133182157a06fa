#pragma once

#include "scheduler/duealert.h"

#include <QObject>

struct AppState;

// Shows alert popups. The windows implement it; the scheduler and the start-up only ask.
class AlertPopupShower {
public:
    virtual ~AlertPopupShower() = default;
    // Whether an alert popup is on screen, whoever opened it: no second one may open over it.
    virtual bool alertPopupOpen() const = 0;
    // A beep, then the popup shown modally for this alert; returns when it has closed.
    virtual void ShowAlertPopup(const DueAlert& alert) = 0;
    // The program is ending (an accepted exit request, or it quit while a popup was open): nothing more
    // fires.
    virtual bool programEnding() const = 0;
};

// Fires a due alert: selects what the editor is to show, sets PendingLaunch (the launch's command; empty
// for a message), shows the popup for the alert and waits until it closes, then makes the editor's
// selection that follows the alert. The alert also becomes the shared current record, which a later skin
// preview shows.
class AlertFiring final : public QObject {
    Q_OBJECT
public:
    AlertFiring(AppState& state, AlertPopupShower& shower, QObject* parent = nullptr)
        : QObject(parent), state_(state), shower_(shower) {}

    void fire(const DueAlert& alert);
    bool popupOpen() const { return shower_.alertPopupOpen(); }

signals:
    // The editor is to select one of its option buttons, running its click handler (never None).
    void editorSelectionRequested(EditorChoice choice);

private:
    void select(EditorChoice choice);
    AppState& state_;
    AlertPopupShower& shower_;
};
