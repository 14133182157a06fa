#pragma once

#include <QObject>
#include <QString>

struct AppContext;
class ClockPopup;
class frmSmall;

// What the tray menu's entries do: open the main window, pause and resume the program, switch the clock
// popup, and leave. The ways of leaving the program from the main window go through here as well.
class TrayActions final : public QObject {
    Q_OBJECT
public:
    TrayActions(AppContext& context, frmSmall& tray, ClockPopup& clock, QObject* parent = nullptr);

    // "Ouvrir" and a double click: while the program is inactive, first says how to resume it.
    void openMainWindow();
    // "Activer Ilvane": pauses (false) or resumes (true) the alerts and the clock.
    void setActive(bool active);
    // "Activer DorClock" clicked, its check mark now `on`: shows or unloads the clock and stores the choice.
    void clockEntryClicked(bool on);
    // "Quitter": leaves without asking, whatever is still planned for today.
    void quit();

    // The ways of leaving: the main window's "&Quitter", the tray menu's "Quitter", the main window's close
    // box.
    enum class Leaving { QuitButton, TrayMenu, CloseBox };
    // The leaving steps: the icon goes, the screen is repainted where the system needs it, the program
    // ends, saying which way it was left. The close box does not repaint.
    void leave(Leaving way);
    // The reason that the end of the program gives for a way of leaving.
    static QString reasonOf(Leaving way);

    // The three lines that say how to resume an inactive program.
    static QString inactiveNotice();

signals:
    // The main window is to come on screen, in front.
    void mainWindowRequested();
    // The scheduling of alerts and of the clock popup is to run (active) or pause (inactive).
    void schedulingSwitched(bool active);
    // The main window is to look inactive ("I N A C T I F", the picture of the paused program) or active.
    void inactiveLookSwitched(bool inactive);
    void captionChanged(const QString& caption);
    // The program is to end at once, for the reason given: nothing needs saving.
    void programEndRequested(const QString& why);

private:
    AppContext& context_;
    frmSmall& tray_;
    ClockPopup& clock_;
};
