#pragma once

#include <QIcon>

// The program's pictures, drawn for the size they are asked at so that they stay sharp from 16 to 48
// pixels and beyond: the bell of the active program, the struck-out grey bell of the paused program, and
// the two small buttons of the clock popup.
namespace IlvaneIcons {

QIcon active();
// The program's icon as the desktop's icon theme has it (installed as com.dorvak.Ilvane), so that a panel
// can draw it in its own size and style; the drawn icon where the theme lacks it.
QIcon themedActive();
// The sizes at which the program's icon (active()) is installed into the icon theme, besides the SVG.
inline constexpr int InstalledSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
QIcon inactive();
// The clock popup's buttons: a window (open the main window) and a cross (close).
QIcon openWindow();
QIcon close();

} // namespace IlvaneIcons
