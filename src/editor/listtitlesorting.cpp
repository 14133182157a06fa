#include "editor/listtitlesorting.h"

#include "editor/accessiblecontrols.h"
#include "editor/alertlistframe.h"
#include "editor/trilistview.h"
#include "store/alertlistmodel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeView>

ListTitleSorting::ListTitleSorting(AlertListFrame& frame, AlertListModel& model)
    : QObject(&frame), frame_(frame), model_(model), dateTitle_(frame.titleDate()),
      messageTitle_(frame.titleMessage()) {
    for (QLabel* title : {dateTitle_, messageTitle_}) {
        title->setCursor(Qt::PointingHandCursor);
        // Reached with Tab, never by a click: the mouse finds the titles as before.
        title->setFocusPolicy(Qt::TabFocus);
        AccessibleControls::markPressable(title);
        title->installEventFilter(this);
    }
}

namespace {

bool isClickKey(const QKeyEvent& key) {
    const bool clickKey =
        key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return clickKey && !(key.modifiers() & ~Qt::KeypadModifier);
}

// The focused title is underlined: a label draws no focus frame of its own.
void showFocus(QLabel* title, bool focused) {
    QFont font = title->font();
    font.setUnderline(focused);
    title->setFont(font);
}

} // namespace

bool ListTitleSorting::eventFilter(QObject* watched, QEvent* event) {
    // The last events of a title come while it is destroyed, when it is no longer a label.
    auto* title =
        watched == dateTitle_ || watched == messageTitle_ ? qobject_cast<QLabel*>(watched) : nullptr;
    if (!title)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            clickTitle(title);
        break;
    case QEvent::KeyPress:
        if (isClickKey(*static_cast<QKeyEvent*>(event))) {
            clickTitle(title);
            return true;
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        showFocus(title, event->type() == QEvent::FocusIn);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ListTitleSorting::clickTitle(QLabel* title) {
    if (title == dateTitle_)
        clickDateTitle();
    else
        clickMessageTitle();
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
    // Each title keeps its own font otherwise: the focused one stays underlined.
    for (QLabel* title : {dateTitle_, messageTitle_}) {
        QFont font = title->font();
        font.setBold(dateColumn == (title == dateTitle_));
        title->setFont(font);
    }
}
