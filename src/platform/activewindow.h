#pragma once

#include <QRect>

// The window that has the keyboard, as the X11 window manager tells it on the root window.
namespace ActiveWindow {

// Whether it is a full-screen window (_NET_WM_STATE_FULLSCREEN) on the screen of this area: a film, a
// game, a presentation. False where the program does not run on X11 or no window manager says.
bool isFullScreenOn(const QRect& screen);

} // namespace ActiveWindow
