#pragma once

#include "platform/dialogs.h"

// Dialogs as Qt's message and input boxes, owned by the active window.
class QtDialogs final : public Dialogs {
public:
    Answer messageBox(const Message& message) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
};
