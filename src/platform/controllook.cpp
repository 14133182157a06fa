/*
 * Small look helpers: a font built from family, size and weight, and one palette role recoloured
 * on a widget.
 */
#include "platform/controllook.h"

#include <QWidget>

namespace ControlLook {

QFont font(const QString& family, qreal points, bool bold) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void setColour(QWidget* control, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

} // namespace ControlLook
