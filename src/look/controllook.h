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
// The colour of every text on a ground the design colours: labels, boxes and buttons, on the control and
// on those inside it that colour nothing themselves. A dark desktop's light texts would vanish there.
void setTextColour(QWidget* control, const QColor& colour);

} // namespace ControlLook
