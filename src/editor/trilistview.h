#pragma once

#include "editor/listsortorder.h"

class AlertListModel;
class QTreeView;

// The sort of the alert list by one of its columns.
namespace TriListView {

// Sorts the list by the 1-based column, as text or (column 1) as dates, ascending or descending. The
// list shows the hourglass meanwhile and is painted once, in its new order; the rows keep their texts
// and the selection stays on its row.
void SortByColumn(QTreeView& list, AlertListModel& model, int column, ListSortOrder::Kind kind,
                  bool ascending);

} // namespace TriListView
