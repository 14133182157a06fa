#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Where the program's windows come up when the program places them itself. Without a window manager (or
// with one that keeps a program's own position) a window that is not placed opens at the top left.
namespace WindowPlacement {

// The top left of a window of this size centred in the area; a window larger than the area keeps its top
// left inside it, so that its caption stays reachable.
QPoint centredIn(const QSize& size, const QRect& area);
// The screen's free area, beside and above the desktop's panels: the work area that the window manager
// publishes (Qt's available geometry), or under sway and i3, which publish none, the area of the workspace
// shown on the screen.
QRect freeArea(const QScreen& screen);
// Moves the window to the centre of its screen's free area.
void centreOnScreen(QWidget& window);

} // namespace WindowPlacement
