#include "editor/listtitlesorting.h"

#include "editor/trilistview.h"
#include "store/alertlistframe.h"
#include "store/alertlistmodel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeView>

ListTitleSorting::ListTitleSorting(AlertListFrame& frame, AlertListModel& model)
    : QObject(&frame), frame_(frame), model_(model) {
    for (QLabel* title : {frame_.titleDate(), frame_.titleMessage()}) {
        title->setCursor(Qt::PointingHandCursor);
        title->installEventFilter(this);
    }
}

bool ListTitleSorting::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == frame_.titleDate())
            clickDateTitle();
        else if (watched == frame_.titleMessage())
            clickMessageTitle();
    }
    return QObject::eventFilter(watched, event);
}

void ListTitleSorting::clickDateTitle() {
    dateAscending_ = !dateAscending_;
    TriListView::SortByColumn(*frame_.listView(), model_, 1, ListSortOrder::Kind::Date, dateAscending_);
    markSorted(true);
}

void ListTitleSorting::clickMessageTitle() {
    messageAscending_ = !messageAscending_;
    TriListView::SortByColumn(*frame_.listView(), model_, 3, ListSortOrder::Kind::Text, messageAscending_);
    markSorted(false);
}

void ListTitleSorting::markSorted(bool dateColumn) {
    QFont font = frame_.titleDate()->font();
    font.setBold(dateColumn);
    frame_.titleDate()->setFont(font);
    font.setBold(!dateColumn);
    frame_.titleMessage()->setFont(font);
}
