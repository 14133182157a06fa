#pragma once

#include "store/alertrecord.h"

#include <QString>

#include <optional>

// The editor's option buttons that some due alerts select, so that the editor follows what just fired:
// the schedule kinds "A tous les démarrages" (Option1) and "A une date précise" (Option2), and the action
// "Lancer un fichier" (optProg).
enum class EditorChoice { None, Option1, Option2, optProg };

// An alert that is due, with everything its popup needs to be prepared: the alert's own copy of the
// record, the command to start, the state of the popup's two buttons and the editor's selections.
struct DueAlert {
    AlertRecord record;
    // For a launch record, the command the popup starts (a program's path, the media player's command
    // line or a system-action token). Nothing for a message.
    std::optional<QString> pendingLaunch;
    bool cancelCaption = false; // Command1 reads "Annuler": it cancels the countdown
    bool hideCommand2 = false;  // the start-up choice is hidden on alerts that fire while running
    EditorChoice selectBefore = EditorChoice::None;
    EditorChoice selectAfter = EditorChoice::None;
    bool snoozed = false; // it comes again after the delay its popup asked for

    bool operator==(const DueAlert&) const = default;
};
