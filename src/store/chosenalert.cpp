/*
 * Keeps a chosen row both as a persistent index and by its texts and occurrence, so rowIn can fall
 * back to searching.
 */
#include "store/chosenalert.h"

#include "store/alertlistmodel.h"

ChosenAlert::ChosenAlert(const AlertListModel& alerts, int row)
    : index_(alerts.index(row, 0)), alert_(alerts.row(row)), occurrence_(alerts.occurrenceOf(row)),
      set_(true) {}

int ChosenAlert::rowIn(const AlertListModel& alerts) const {
    if (!set_)
        return -1;
    if (index_.isValid())
        return index_.row();
    return alerts.findAlert(alert_, occurrence_);
}
