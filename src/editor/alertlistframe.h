#pragma once

#include <QGroupBox>

class AlertListModel;
class QLabel;
class QPushButton;
class QTreeView;

// The frame "Messages enregistrés": the alert list ListView1 with the title labels above its columns
// and the buttons under it.
class AlertListFrame final : public QGroupBox {
    Q_OBJECT
public:
    AlertListFrame(AlertListModel& model, QWidget* parent = nullptr);

    QTreeView* listView() const { return list_; }
    QLabel* titleDate() const { return titleDate_; }
    QLabel* titleTime() const { return titleTime_; }
    QLabel* titleMessage() const { return titleMessage_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* refreshButton() const { return refresh_; }
    QPushButton* deleteButton() const { return delete_; }

    // The first selected row, or -1.
    int selectedRow() const;
    void selectRow(int row);
    // No row selected, none current.
    void clearSelection();
    // "date | heure | message" of the selected row; unchanged when no row is selected.
    void refreshTooltip();

private:
    AlertListModel& model_;
    QTreeView* list_;
    QLabel* titleDate_;
    QLabel* titleTime_;
    QLabel* titleMessage_;
    QPushButton* open_;
    QPushButton* refresh_;
    QPushButton* delete_;
};
