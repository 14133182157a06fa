#pragma once

class QWidget;

// What a screen reader is told about the controls that Qt would describe poorly: the main window is a
// window, a masked date or time box reads as it is shown ("2_/__/__", not "2//"), and a picture or a
// title that acts on a click is a button whose press action does what the click does.
namespace AccessibleControls {

// Installs the descriptions for the whole program; a second call does nothing.
void install();

// Marks a control that answers Space and Enter as a click: it is a button for a screen reader, named by
// its accessible name, else its text, else its tooltip; its press action sends it the Space key.
void markPressable(QWidget* control);

} // namespace AccessibleControls
