/*
 * Makes a label behave like a link: a hand cursor, underlined blue text, and a clicked signal on a
 * left-button release.
 */
#include "options/clickablelabel.h"

#include "look/controllook.h"

#include <QMouseEvent>

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    ControlLook::setColour(this, QPalette::WindowText, QColor(0, 0, 255));
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The base handler runs first. A click counts only for the left button released inside the
    // label, so pressing and dragging out of it cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
