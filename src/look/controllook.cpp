/*
 * Builds fonts from a family, a point size and a weight, and changes colours in one widget's
 * palette. Each function copies the widget's current palette, so the roles and groups it leaves
 * alone keep their values.
 */
#include "look/controllook.h"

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

void setTextColour(QWidget* control, const QColor& colour) {
    QPalette palette = control->palette();
    // The disabled texts keep the desktop's greyed colour.
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, colour);
    control->setPalette(palette);
}

} // namespace ControlLook
