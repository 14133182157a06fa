/*
 * Makes a QLabel act like a button. A left click released inside it, or Space or Enter while it
 * has focus, emits clicked. It draws a focus frame while focused. NoticeZone, by contrast, reacts
 * as soon as the button is pressed.
 */
#include "editor/clickablepicture.h"

#include "editor/accessiblecontrols.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

ClickablePicture::ClickablePicture(QWidget* parent) : QLabel(parent) {
    // Tab only: a click acts as before and leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    AccessibleControls::markPressable(this);
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Only a release inside the picture counts, so pressing and then dragging off cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickablePicture::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Any modifier other than the keypad's sends the key on to QLabel, so keypad Enter counts
        // as a click but Ctrl+Space does not.
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        event->accept();
        emit clicked();
        return;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void ClickablePicture::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    // The focus frame is drawn after QLabel has painted, on top of the picture.
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

void NoticeZone::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // Every press is accepted, right button included, so no press reaches the controls underneath.
    event->accept();
}
