#pragma once

#include <QPixmap>

// The small pictures of the options panel, of the help and about windows and of the options button,
// drawn rather than loaded so that they stay sharp at every size.
namespace Pictures {

QPixmap options(int size);                  // the options button: a toothed wheel
QPixmap poste(int size);                    // the return button: the main window's screen with a back arrow
QPixmap startTab(int size);                 // Démarrage: a power symbol
QPixmap clockTab(int size);                 // DorClock: a clock
QPixmap skinTab(int size);                  // Skin: a painter's palette
QPixmap profilesTab(int size);              // Profils: two people
QPixmap startPage(int size);                // a screen whose session starts Ilvane
QPixmap clock(int size);                    // a clock face at ten past ten
QPixmap clockBubble(int width, int height); // the screen's corner with the clock bubble
QPixmap palette(int size);                  // a palette, beside the skin list's title
QPixmap person(int size);                   // a person, beside the profile list's title
QPixmap skinner(int size);                  // the skin editor: a brush over a palette
QPixmap wizard(int size);                   // the assistant: a magic wand
QPixmap download(int size);                 // the update: an arrow into a tray
QPixmap ok(int size);                       // a check mark
QPixmap bell(int size);                     // the program's picture: a bell
QPixmap aboutBanner(int width, int height); // the about window's picture

} // namespace Pictures
