#pragma once

#include "platform/desktop.h"

// The desktop services of a Linux desktop: xdg-open for documents, detached processes for programs.
class LinuxDesktop final : public Desktop {
public:
    void openDocument(const QString& target) override;
    FileError runCommandLine(const QString& commandLine, WindowMode mode) override;
    void beep() override;
};
