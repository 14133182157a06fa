#pragma once

#include "store/alertrecord.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The program-wide values that the windows share. One instance lives as long as the program.
struct AppState {
    // The program's data folder, ending in "/": it holds the profiles and the folder "skin/".
    QString AppFolder;
    // The active profile file's name, without folder.
    QString ProfileFileName;
    // "NT", "9x" or empty (see SystemInfo).
    QString OsFamily;

    // The command the alert popup will start: a program's path, the media-player command line or a
    // system-action token; empty when none.
    QString PendingLaunch;
    // Set by the popup's second button during the start-up: the main window stays on screen afterwards.
    bool ShowMainWindowAfterAlerts = false;
    // True: deletions are not confirmed.
    bool SkipDeleteConfirm = false;
    // The answer of the last deletion confirmation; empty while the window is open without an answer.
    std::optional<bool> DeleteConfirmed;
    // "Exe" or "Music", as the file chooser or a system action last set it; empty until then.
    QString ChooserMode;
    // "00" (the clock comes up every hour) or "30" (every half hour too).
    QString ClockMinute = QStringLiteral("00");
    // The clock window's movement, kept outside the window so that it survives the window.
    bool ClockRising = false;
    bool ClockFalling = false;
    QDateTime ClockLastActivity;

    // Active (alerts fire) or inactive (paused from the tray menu). Not stored: every start is active.
    bool active = true;

    // The shared current record: the record being read or written, and the alert a popup opened for.
    AlertRecord currentRecord;

    QString profilePath() const { return AppFolder + ProfileFileName; }
    QString skinFolder() const { return AppFolder + QStringLiteral("skin/"); }
};
