#pragma once

#include <QObject>

class AlertListFrame;
class AlertListModel;
class QLabel;

// The sortable titles above the alert list: a click on "Date" sorts by date, a click on "Message" sorts
// by message text, each ascending and descending in turn; the title sorted last is bold. The titles are
// also reached with Tab, and Space or Enter on one is its click.
class ListTitleSorting final : public QObject {
    Q_OBJECT
public:
    ListTitleSorting(AlertListFrame& frame, AlertListModel& model);

    void clickDateTitle();
    void clickMessageTitle();

    // The direction of the next sort of each column (true: ascending after the flip).
    bool dateAscending() const { return dateAscending_; }
    bool messageAscending() const { return messageAscending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clickTitle(QLabel* title);
    void markSorted(bool dateColumn);

    AlertListFrame& frame_;
    AlertListModel& model_;
    QLabel* dateTitle_;
    QLabel* messageTitle_;
    bool dateAscending_ = false;
    bool messageAscending_ = false;
};
