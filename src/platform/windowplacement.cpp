#include "platform/windowplacement.h"

#include "platform/workspacearea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

QPoint centredIn(const QSize& size, const QRect& area) {
    return {area.x() + std::max(0, (area.width() - size.width()) / 2),
            area.y() + std::max(0, (area.height() - size.height()) / 2)};
}

QRect freeArea(const QScreen& screen) {
    // The workspaces are in the compositor's coordinates, which are X's only where the program runs on
    // X11 (directly, or through XWayland).
    const QString socket = WorkspaceArea::socketPath();
    if (!socket.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb"))
        if (const std::optional<QRect> area = WorkspaceArea::ask(socket, screen.geometry()))
            return *area;
    return screen.availableGeometry();
}

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.move(centredIn(window.frameGeometry().size(), freeArea(*screen)));
}

} // namespace WindowPlacement
