#pragma once

#include "store/alertrow.h"

#include <QPersistentModelIndex>

class AlertListModel;

// An alert the user chose in the list: the one opened for "Modifier", the one a deletion confirms. It
// follows its row through the list's changes; when the list lost it for a moment (another program
// truncated the profile and wrote it again, say), it is found again by its texts, as the n-th of the
// equal alerts, as the list keeps places.
class ChosenAlert {
public:
    ChosenAlert() = default;
    // The alert at `row` of the list now.
    ChosenAlert(const AlertListModel& alerts, int row);

    bool isSet() const { return set_; }
    // The row as the list has followed it; invalid while the list does not hold the alert.
    const QPersistentModelIndex& index() const { return index_; }
    // The row where the alert stands in the list now, or -1 when the list holds it no more.
    int rowIn(const AlertListModel& alerts) const;

private:
    QPersistentModelIndex index_;
    AlertRow alert_;
    int occurrence_ = 0; // how many equal alerts stood before it when it was chosen
    bool set_ = false;
};
