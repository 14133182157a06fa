/*
 * Splits a record's message field into a kind and trimmed text. The program prefix is checked
 * first, then the media prefix, and anything else is a message. Only after the program prefix is
 * the text matched against the system-action tokens, through actionOfToken, which tries each token
 * that tokenOf gives.
 */
#include "store/messagecontent.h"

#include "store/blanks.h"

MessageContent MessageContent::decode(const QString& messageField) {
    MessageContent content;
    if (messageField.startsWith(ProgramPrefix)) {
        content.kind = Kind::ProgramLaunch;
        content.text = Blanks::trim(messageField.mid(ProgramPrefix.size()));
        content.action = actionOfToken(content.text);
        // This tests the untrimmed field. "Lancer: {:Foo:}", with a blank before the brace, is
        // therefore a program path and not an unknown action.
        content.unknownAction =
            !content.isSystemAction() && messageField.mid(ProgramPrefix.size(), 2) == QStringLiteral("{:");
    } else if (messageField.startsWith(MediaPrefix)) {
        content.kind = Kind::MediaLaunch;
        content.text = Blanks::trim(messageField.mid(MediaPrefix.size()));
    } else {
        content.text = Blanks::trim(messageField);
    }
    return content;
}

MessageContent::SystemAction MessageContent::actionOfToken(const QString& token) {
    for (SystemAction action : SystemActions)
        if (token == tokenOf(action))
            return action;
    return SystemAction::None;
}

QString MessageContent::tokenOf(SystemAction action) {
    switch (action) {
    case SystemAction::ShutDown:
        return ShutDownToken;
    case SystemAction::Restart:
        return RestartToken;
    case SystemAction::Sleep:
        return SleepToken;
    case SystemAction::Disconnect:
        return DisconnectToken;
    case SystemAction::None:
        break;
    }
    return {};
}
