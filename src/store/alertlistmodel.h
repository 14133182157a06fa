#pragma once

#include "store/alertrow.h"

#include <QAbstractTableModel>
#include <QList>

// The alert list: the working copy of the active profile, one row per alert, in file order until the
// user sorts it. Saving and deleting rewrite the profile file from these rows, in their present order.
class AlertListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DateColumn = 0, TimeColumn = 1, MessageColumn = 2, ColumnCount = 3 };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<AlertRow>& rows() const { return rows_; }
    const AlertRow& row(int index) const { return rows_.at(index); }
    // Replaces every row at once (the view is painted once).
    void setRows(QList<AlertRow> rows);
    void appendRow(const AlertRow& row);
    void insertAlertRow(int position, const AlertRow& row);
    void removeAlertRow(int index);
    // Puts the rows in a new order: `order` lists the present indexes in their new order. Selections and
    // persistent indexes follow their rows.
    void reorder(const QList<int>& order);
    void clear() { setRows({}); }
    // Replaces every row by a fresh reading of the profile, keeping track of the rows that persistent
    // indexes (the selection, the alert opened in the editor) point at: each follows the same alert in the
    // new rows (the n-th of equal alerts to the n-th), or becomes invalid when the alert is gone.
    void replaceRowsKeepingPlaces(QList<AlertRow> rows);
    // The row of the `occurrence`-th alert equal to `alert` (from 0), or -1.
    int findAlert(const AlertRow& alert, int occurrence = 0) const;
    // How many rows before `row` stand for the same alert as it.
    int occurrenceOf(int row) const;

private:
    QList<AlertRow> rows_;
};
