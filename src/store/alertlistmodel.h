#pragma once

#include "store/alertrow.h"

#include <QAbstractTableModel>
#include <QList>

// The alert list: the working copy of the active profile, one row per alert, in file order until the
// user sorts it. Saving and deleting rewrite the profile file from these rows, in their present order.
//
// Each row is kept as one block of UTF-8 and read back into its texts when it is needed (painted,
// opened, compared): a profile of 32767 alerts held as three strings per row took 8.6 MB, a third of the
// program's own memory.
class AlertListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DateColumn = 0, TimeColumn = 1, MessageColumn = 2, ColumnCount = 3 };

    using QAbstractTableModel::QAbstractTableModel;

    // Rows gathered for the list, each packed as it comes, so that a large profile's rows never exist
    // twice, as texts and packed.
    class Rows {
    public:
        void reserve(qsizetype count) { packed_.reserve(count); }
        void append(const AlertRow& row) { packed_.append(pack(row)); }
        // The row the start-up shows for a record (AlertRow::atStartup), packed straight from the record's
        // AlertRecord::Size bytes: the start-up lists every record of the profile, and going through its
        // texts took a third of the start of a full profile.
        void appendAtStartup(const char* recordBytes) { packed_.append(packAtStartup(recordBytes)); }
        qsizetype size() const { return packed_.size(); }
        bool isEmpty() const { return packed_.isEmpty(); }

    private:
        friend class AlertListModel;
        QList<QByteArray> packed_;
    };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QList<AlertRow> rows() const;
    AlertRow row(int index) const { return unpack(rows_.at(index)); }
    // Replaces every row at once (the view is painted once).
    void setRows(QList<AlertRow> rows);
    void setRows(Rows rows);
    void appendRow(const AlertRow& row);
    // Appends these rows at the end, at once.
    void appendRows(const Rows& rows);
    void insertAlertRow(int position, const AlertRow& row);
    void removeAlertRow(int index);
    // Puts the rows in a new order: `order` lists the present indexes in their new order. Selections and
    // persistent indexes follow their rows.
    void reorder(const QList<int>& order);
    void clear() { setRows(Rows()); }
    // Replaces every row by a fresh reading of the profile, keeping track of the rows that persistent
    // indexes (the selection, the alert opened in the editor) point at: each follows the same alert in the
    // new rows (the n-th of equal alerts to the n-th), or becomes invalid when the alert is gone.
    void replaceRowsKeepingPlaces(QList<AlertRow> rows);
    void replaceRowsKeepingPlaces(Rows rows);
    // The row of the `occurrence`-th alert equal to `alert` (from 0), or -1.
    int findAlert(const AlertRow& alert, int occurrence = 0) const;
    // How many rows before `row` stand for the same alert as it.
    int occurrenceOf(int row) const;

private:
    // A row as one block: the UTF-8 lengths of the date and the time, then the three texts.
    static QByteArray pack(const AlertRow& row);
    static AlertRow unpack(const QByteArray& packed);
    static QByteArray packAtStartup(const char* recordBytes);
    static QList<QByteArray> packAll(const QList<AlertRow>& rows);

    QList<QByteArray> rows_;
};
