/*
 * Reorders the alert model in place while the view shows a wait cursor and paints nothing.
 * ListSortOrder::order computes the new order and model.reorder applies it. Afterwards the view
 * gets back the cursor it had before.
 */
#include "editor/trilistview.h"

#include "store/alertlistmodel.h"

#include <QCursor>
#include <QTreeView>

namespace TriListView {

void SortByColumn(QTreeView& list, AlertListModel& model, int column, ListSortOrder::Kind kind,
                  bool ascending) {
    // WA_SetCursor tells whether the view had a cursor of its own. Without one, unsetCursor lets
    // it follow its parent again instead of fixing the inherited cursor on it.
    const bool hadOwnCursor = list.testAttribute(Qt::WA_SetCursor);
    const QCursor previousCursor = list.cursor();
    list.setCursor(Qt::WaitCursor);
    list.setUpdatesEnabled(false);

    model.reorder(ListSortOrder::order(model.rows(), column, kind, ascending));

    list.setUpdatesEnabled(true);
    if (hadOwnCursor)
        list.setCursor(previousCursor);
    else
        list.unsetCursor();
}

} // namespace TriListView
