#pragma once

#include <QString>
#include <QStringList>

// Which of Qt's display platforms the program asks for. The clock comes up at a corner of the screen, and
// only X11 lets a program place its windows: on a Wayland session that also offers X11 (XWayland) the
// program takes X11, unless the user named a platform (QT_QPA_PLATFORM or -platform).
namespace DisplayPlatform {

// The platform to ask for, or empty to leave Qt its own choice. `arguments` are the program's, without
// its name.
QString choose(const QString& qpaPlatform, const QString& waylandDisplay, const QString& display,
               const QStringList& arguments);
// Asks Qt for that platform, through QT_QPA_PLATFORM; to be called before the application is made.
void chooseBeforeApplication(int argc, char* argv[]);

} // namespace DisplayPlatform
