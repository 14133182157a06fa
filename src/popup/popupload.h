#pragma once

#include "popup/popuptexts.h"
#include "store/alertrecord.h"
#include "store/messagecontent.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// What the alert popup shows when it opens, worked out from the alert in the order of its load steps:
// a system action arms the system-action countdown; a pending command the file countdown; anything else
// is a message whose kind is told by its schedule.
struct PopupLoad {
    static constexpr int StartSteps = 10;

    enum class Mode {
        Message,               // no countdown
        FileCountdown,         // Timer1
        SystemActionCountdown, // Timer2
        UnknownAction,         // "Lancer:{:" and no known action: design texts, no countdown
    };

    Mode mode = Mode::Message;
    QString dateLine;
    QString command2Caption = PopupTexts::HideMainWindow;
    QString message = PopupTexts::DesignMessage;
    QString type = PopupTexts::UnknownType;
    MessageContent::SystemAction action = MessageContent::SystemAction::None;
    QString fileShown; // the file's path without its action prefix
    QString command;   // the command the file countdown starts: the popup's own copy of PendingLaunch

    static PopupLoad compute(const AlertRecord& record, const QString& pendingLaunch,
                             bool showMainWindowAfterAlerts, const QDateTime& now);

    // The kind of a message alert, from its date and time fields as stored; "Inconnu" when no rule holds.
    static QString messageType(const AlertRecord& record, const QDate& today);
};
