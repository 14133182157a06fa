#pragma once

#include "store/editorstate.h"
#include "store/alertrow.h"

#include <QString>

#include <optional>

// How a stored row is brought back into the editor: the reverse of the texts a save writes.
struct OpeningPlan {
    // The texts offered to the masked boxes, filled before the kind is selected. A box that cannot take
    // its text keeps what it held.
    QString dateBox;
    QString timeBox;
    ScheduleKind kind = ScheduleKind::AtEveryStart;
    // Chosen in cbJours after the kind, for the weekday rows only.
    std::optional<QString> weekdayWord;

    ContentAction action = ContentAction::Message;
    // The message for a message alert, the path or system-action token for a launch.
    QString text;
    // A launch keeps what it was: "Exe" for "Lancer:", "Music" for "Jouer:", so that saving it again
    // without browsing keeps its prefix. Nothing for a message alert.
    std::optional<QString> chooserMode;

    static OpeningPlan forRow(const AlertRow& row);
};
