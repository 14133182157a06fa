#pragma once

#include <QString>

#include <functional>

// What the options panel and the help window ask of the main window and of the parts around it.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;

    // Clears the alert list and fills it again from the active profile.
    virtual void ReloadAlertList() = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Shows the alert popup modally for the shared current record, leaving both of its buttons as
    // designed, and returns when it closes.
    virtual void showAlertPopupModally() = 0;
    // The active profile changed: the scheduler reads the new file from now on.
    virtual void profileChanged() = 0;
    // Another program of the maker has been started: the main window goes away and the program goes on
    // from its tray icon.
    virtual void leaveToTray() = 0;
};

// The parts of OptionsHost that other windows provide: the main window calls them when they are set and
// does nothing for those that are not.
struct OptionsHooks {
    // frmIlvane shown modally for the shared current record, neither button changed.
    std::function<void()> showAlertPopupModally;
    // The scheduler starts reading the newly associated profile at once.
    std::function<void()> profileChanged;
    // The tray window shown and at once hidden, so that the tray icon exists.
    std::function<void()> showAndHideTrayWindow;
};
