#pragma once

#include "platform/filesystem.h"

#include <QString>

// The desktop's services: opening documents and addresses, starting programs, the bell.
class Desktop {
public:
    virtual ~Desktop() = default;

    enum class WindowMode { NormalWithFocus = 1, MinimisedWithFocus = 2 };

    // Opens a document, a folder or a web address with the desktop's default application. The outcome
    // is not looked at.
    virtual void openDocument(const QString& target) = 0;
    // Starts a command line (see CommandLine) without waiting for it; refused with the system's reason
    // when the program cannot be started.
    virtual Done runCommandLine(const QString& commandLine, WindowMode mode) = 0;
    virtual void beep() = 0;
    // Makes the next beep ready without sounding it (a moment before an alert is due). Nothing to do for
    // a bell that is always ready.
    virtual void prepareBeep() {}
};
