#pragma once

#include <QString>

#include <array>

// What a record's message field asks for: a message to show, a program or file to start, a media file
// to play, or a system action. This is the one place that tells them apart: the scheduler, the popup and
// the editor all ask it.
//
// A system-action token acts only right after "Lancer:", where the editor stores it. A message that
// happens to hold a token ("Rappel:{:ShutDown:}") is a message and is shown as such.
struct MessageContent {
    enum class Kind { Message, ProgramLaunch, MediaLaunch };
    enum class SystemAction { None, ShutDown, Restart, Sleep, Disconnect };

    Kind kind = Kind::Message;
    // The message trimmed, or the path (or system-action token) after the prefix, trimmed.
    QString text;
    SystemAction action = SystemAction::None;
    // "Lancer:" followed at once by "{:" but by none of the four tokens: a system action this program
    // does not know. Its popup shows its design texts and nothing is run.
    bool unknownAction = false;

    static MessageContent decode(const QString& messageField);

    bool isLaunch() const { return kind != Kind::Message; }
    bool isSystemAction() const { return action != SystemAction::None; }

    static inline const QString ProgramPrefix = QStringLiteral("Lancer:");
    static inline const QString MediaPrefix = QStringLiteral("Jouer:");
    static inline const QString ShutDownToken = QStringLiteral("{:ShutDown:}");
    static inline const QString RestartToken = QStringLiteral("{:Restart:}");
    static inline const QString SleepToken = QStringLiteral("{:Sleep:}");
    static inline const QString DisconnectToken = QStringLiteral("{:Disconnect:}");

    // The four system actions, in the order the editor offers them.
    static constexpr std::array<SystemAction, 4> SystemActions{SystemAction::ShutDown, SystemAction::Restart,
                                                               SystemAction::Sleep, SystemAction::Disconnect};

    // The system action a token names, or None.
    static SystemAction actionOfToken(const QString& token);
    // The token of a system action; empty for None.
    static QString tokenOf(SystemAction action);
};
