/*
 * Declares the Qt implementation of Dialogs: message boxes, text input, and open and save file
 * choosers, each shown modally over the active window and answering with the user's choice, or
 * with nothing when cancelled.
 */
#pragma once

#include "platform/dialogs.h"

// Dialogs as Qt's message and input boxes, owned by the active window.
class QtDialogs final : public Dialogs {
public:
    Answer messageBox(const Message& message) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> openFileName(const QString& title, const QString& folder,
                                        const QString& filter) override;
    std::optional<QString> saveFileName(const QString& title, const QString& suggestedPath,
                                        const QString& filter, const QString& suffix) override;
};
