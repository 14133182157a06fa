#pragma once

#include <QString>

#include <optional>

struct AppContext;

// How the options panel turns the settings into the state of its controls when it opens, and its
// controls back into settings when the user presses OK. Every value that cannot be read leaves what the
// panel showed; every write that fails is dropped.
namespace OptionsSettings {

// The clock popup's choice: whether it comes up, and every hour ("00") or every half-hour too.
struct ClockChoice {
    bool on = true;
    bool hourly = true; // optHeure; otherwise optDemi
};

// Reads DorClock: absent or beginning with "1" is on. ClockMinute takes its characters 2 and 3 (it keeps
// its value when DorClock is absent); the hourly button is chosen exactly when ClockMinute is "00".
ClockChoice readClockChoice(AppContext& context);

// What the panel shows when it opens.
struct Opening {
    bool skinTabEnabled = false;    // the skin folder holds at least one visible file
    QString skinFolder;             // AppFolder + "skin": the skin list's folder, shown under it
    std::optional<QString> skinNow; // the active skin, trimmed; nothing when it cannot be read
    bool launchChecked = true;      // Dem on, and the autostart entry absent or naming this program
    ClockChoice clock;
    QString profileFolder;         // the folder of the profile files
    std::optional<QString> profil; // the active profile's stored name; nothing when it cannot be read
};

// Reads everything the panel shows (and sets ClockMinute, as readClockChoice does).
Opening read(AppContext& context, const QString& expectedEntry);

// The choices that OK stores.
struct Choices {
    bool launch = true;
    bool dorClock = true;
    bool hourly = true;
    bool halfHourly = false;
};

// OK: writes the autostart entry (or deletes it), ClockMinute from the frequency when the clock is on,
// DorClock as "1"/"0" + ClockMinute, and Dem as "1"/"0". The tray's clock entry is to follow dorClock.
void store(AppContext& context, const Choices& choices, const QString& expectedEntry);

} // namespace OptionsSettings
