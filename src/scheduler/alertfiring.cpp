#include "scheduler/alertfiring.h"

#include "store/appstate.h"

void AlertFiring::select(EditorChoice choice) {
    if (choice != EditorChoice::None && selectInEditor)
        selectInEditor(choice);
}

void AlertFiring::fire(const DueAlert& alert) {
    state_.currentRecord = alert.record;
    select(alert.selectBefore);
    if (alert.pendingLaunch)
        state_.PendingLaunch = *alert.pendingLaunch;
    shower_.ShowAlertPopup(alert);
    select(alert.selectAfter);
}
