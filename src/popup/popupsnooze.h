#pragma once

#include <functional>

class frmIlvane;

// The message popup's snooze, added beside its designed controls and never over them: "Rappeler dans"
// with a choice of delays, in the free part of the lower band between its two buttons; and, on a popup
// that comes again after such a delay, the note "Rappel différé" under the "Ilvane Pro" label.
namespace PopupSnooze {

inline constexpr const char* Note = "Rappel différé";

// Offers the snooze: its button calls `snooze` with the chosen minutes, then closes the popup as its
// first button does.
void offer(frmIlvane& popup, std::function<void(int minutes)> snooze);
// Marks the popup as one that comes again after a delay.
void markDelayed(frmIlvane& popup);

} // namespace PopupSnooze
