#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

// The fonts and colours of the windows as they were drawn: a family at a size in points, and one colour
// of a control's palette changed while the others stay the desktop's.
namespace ControlLook {

QFont font(const QString& family, qreal points, bool bold = false);
void setColour(QWidget* control, QPalette::ColorRole role, const QColor& colour);

} // namespace ControlLook
