/*
 * Paints the popup's simple widgets itself: filled shapes, one-pixel lines and flat bevelled
 * buttons. Each takes an object name, which is how findChild locates it later. Shapes and lines
 * let mouse events pass through to whatever lies beneath.
 */
#include "popup/popupwidgets.h"

#include <QPainter>
#include <QPainterPath>

ShapeWidget::ShapeWidget(const QString& name, bool rounded, QWidget* parent)
    : QWidget(parent), rounded_(rounded), fill_(Qt::white) {
    setObjectName(name);
    // Clicks go through the shape to the controls under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::setFill(const QColor& colour) {
    fill_ = colour;
    update();
}

void ShapeWidget::setBorder(const std::optional<QColor>& colour) {
    border_ = colour;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, rounded_);
    // The border lies inside the shape's rectangle.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(fill_);
    painter.setPen(border_ ? QPen(*border_, 1) : QPen(Qt::NoPen));
    if (rounded_) {
        // Example: an 80 by 40 shape gets corners of radius 5.
        const qreal radius = qMin(width(), height()) / 8.0;
        painter.drawRoundedRect(area, radius, radius);
    } else {
        painter.drawRect(area);
    }
}

LineWidget::LineWidget(const QString& name, const QColor& colour, QWidget* parent)
    : QWidget(parent), colour_(colour) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills its whole rectangle, so the widget's height sets the line's thickness.
    painter.fillRect(rect(), colour_);
}

FlatButton::FlatButton(const QString& name, const QString& text, const QColor& face, QWidget* parent)
    : QPushButton(text, parent), face_(face) {
    setObjectName(name);
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, face_);

    // Raised edges, sunken while pressed.
    const QColor light = Qt::white;
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor dark = palette().color(QPalette::Shadow);
    const bool down = isDown();
    // The top and left edges are light and the bottom and right dark; pressing swaps them, and the
    // inner shadow line is drawn only while raised.
    painter.setPen(down ? dark : light);
    painter.drawLine(area.topLeft(), area.topRight());
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.setPen(down ? light : dark);
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomRight());
    if (!down) {
        painter.setPen(shadow);
        painter.drawLine(area.bottomLeft() + QPoint(1, -1), area.bottomRight() + QPoint(-1, -1));
        painter.drawLine(area.topRight() + QPoint(-1, 1), area.bottomRight() + QPoint(-1, -1));
    }
    if (isDefault() && isEnabled()) {
        painter.setPen(dark);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }

    // The caption is inset from the edges and moves one pixel down and right while pressed, so it
    // looks pushed in.
    QRect textArea = area.adjusted(3, 2, -3, -2);
    if (down)
        textArea.translate(1, 1);
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    QString caption = text();
    // Every ampersand is dropped, mnemonic marks and literal ones alike, since drawText would
    // otherwise show them.
    caption.remove(QLatin1Char('&'));
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, caption);

    if (hasFocus()) {
        QPen dotted(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.drawRect(area.adjusted(3, 3, -4, -4));
    }
}
