#pragma once

#include <QString>

// What the tray's menu asks of the main window and of the scheduling it drives.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    // The scheduling of alerts and of the clock popup: paused while the program is inactive.
    virtual void stopSchedulerTimer() = 0;
    virtual void startSchedulerTimer() = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Brings the main window on screen, in front.
    virtual void showMainWindow() = 0;
    // Marks the main window inactive ("I N A C T I F", the picture of the paused program) or active.
    virtual void showInactiveState(bool inactive) = 0;
    // Ends the program at once, for the reason given: nothing needs saving.
    virtual void endProgram(const QString& why) = 0;
};
