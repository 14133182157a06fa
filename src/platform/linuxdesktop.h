#pragma once

#include "platform/desktop.h"
#include "platform/themebell.h"

// The desktop services of a Linux desktop: xdg-open for documents, detached processes for programs, the
// sound theme's bell.
class LinuxDesktop final : public Desktop {
public:
    LinuxDesktop();

    void openDocument(const QString& target) override;
    Done runCommandLine(const QString& commandLine, WindowMode mode) override;
    // The sound theme's bell, the X bell where no sound service answers; returns at once.
    void beep() override;
    void prepareBeep() override;

private:
    ThemeBell bell_;
};
