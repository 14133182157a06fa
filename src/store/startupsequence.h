#pragma once

#include "store/alertrecord.h"
#include "store/alertrow.h"
#include "store/profilefile.h"

#include <QString>

#include <optional>

struct AppContext;

// What the start-up asks of the main window and of the parts it drives.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    virtual void stopSchedulerTimer() = 0;
    virtual void startSchedulerTimer() = 0;
    // On the NT family: the three system-action boxes other than log-off are disabled, their notice zone
    // shown.
    virtual void disableNtSystemActions() = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setDateLabel(const QString& date) = 0;
    // The editor starts on the kind "A tous les démarrages" with empty inputs.
    virtual void selectFirstKind() = 0;
    virtual void clearAlertList() = 0;
    virtual void addAlertRow(const AlertRow& row) = 0;
    // The start rules for the record just read; may show an alert popup and return when it closes.
    virtual void applyStartRules(const AlertRecord& record) = 0;
    // The profile exists but cannot be read: the user must know, since the list shows nothing.
    virtual void reportUnreadableProfile(const QString& path, const QString& error) = 0;
    // The list has been filled from this reading: later changes of the file are measured from it.
    virtual void listFilledFrom(const ProfileBytes& profile) { Q_UNUSED(profile); }
    virtual void buildTodayList() = 0;
    // The tray icon takes over and the main window goes away.
    virtual void goToTray() = 0;
};

// The start-up of the program, every step in order. A failing step is skipped and the next one runs.
class StartupSequence {
public:
    struct Environment {
        QString appFolder;     // as the system reports it: no "/" at the end
        QString programFolder; // the folder of the running program
        QString version;       // "5.2.1"
    };

    StartupSequence(AppContext& context, StartupHost& host, Environment environment);

    enum class Outcome {
        WentToTray,         // the main window is hidden behind the tray icon
        StayedOnScreen,     // the popup's second button asked for the main window to stay
        ProfileFileMissing, // no profile file: nothing loaded, the main window stays on screen
    };
    Outcome run();

    // The profile chosen when none is stored: the login name + ".dvk", or "ilvanes.dvk" without one.
    static QString defaultProfileName(const QString& userName);
    // The stored profile name as the start-up uses it: unchanged, or empty (none stored) when it holds
    // nothing but blanks or leads out of the program's folder ("..").
    static QString usableProfileName(const std::optional<QString>& stored);
    // The active profile as the start-up settles it: the usable stored name, else the default one.
    static QString activeProfileName(const std::optional<QString>& stored, const QString& userName);

private:
    AppContext& context_;
    StartupHost& host_;
    Environment environment_;
};
