#include "scheduler/alertfiring.h"

#include "store/appstate.h"

void AlertFiring::select(EditorChoice choice) {
    if (choice != EditorChoice::None)
        emit editorSelectionRequested(choice);
}

void AlertFiring::fire(const DueAlert& alert) {
    if (shower_.programEnding())
        return;
    state_.currentRecord = alert.record;
    select(alert.selectBefore);
    // A message starts nothing, whatever an earlier popup may have left pending.
    state_.PendingLaunch = alert.pendingLaunch.value_or(QString());
    shower_.ShowAlertPopup(alert);
    select(alert.selectAfter);
}
