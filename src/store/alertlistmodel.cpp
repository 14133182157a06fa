#include "store/alertlistmodel.h"

#include <QHash>

int AlertListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int AlertListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AlertListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const AlertRow& row = rows_.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case DateColumn:
            return row.date;
        case TimeColumn:
            return row.time;
        case MessageColumn: {
            // One line per row: the message's line breaks show as blanks.
            QString text = row.message;
            text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return text;
        }
        }
    }
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case DateColumn:
            return row.date;
        case TimeColumn:
            return row.time;
        case MessageColumn:
            return row.message;
        }
    }
    return {};
}

QVariant AlertListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DateColumn:
        return QStringLiteral("Date");
    case TimeColumn:
        return QStringLiteral("Heure");
    case MessageColumn:
        return QStringLiteral("Message");
    }
    return {};
}

void AlertListModel::setRows(QList<AlertRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void AlertListModel::appendRow(const AlertRow& row) {
    insertAlertRow(int(rows_.size()), row);
}

void AlertListModel::insertAlertRow(int position, const AlertRow& row) {
    beginInsertRows({}, position, position);
    rows_.insert(position, row);
    endInsertRows();
}

void AlertListModel::removeAlertRow(int index) {
    beginRemoveRows({}, index, index);
    rows_.removeAt(index);
    endRemoveRows();
}

void AlertListModel::reorder(const QList<int>& order) {
    if (order.size() != rows_.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newPosition(rows_.size());
    QList<AlertRow> reordered;
    reordered.reserve(rows_.size());
    for (int i = 0; i < order.size(); ++i) {
        reordered.append(rows_.at(order.at(i)));
        newPosition[order.at(i)] = i;
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newPosition.at(index.row()), index.column()));
    changePersistentIndexList(before, after);
    rows_ = std::move(reordered);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int AlertListModel::findAlert(const AlertRow& alert, int occurrence) const {
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).sameAlertAs(alert) && occurrence-- == 0)
            return i;
    }
    return -1;
}

int AlertListModel::occurrenceOf(int row) const {
    int occurrence = 0;
    for (int i = 0; i < row; ++i) {
        if (rows_.at(i).sameAlertAs(rows_.at(row)))
            ++occurrence;
    }
    return occurrence;
}

void AlertListModel::replaceRowsKeepingPlaces(QList<AlertRow> rows) {
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // Where each kept alert stands among the fresh rows, found once per row whatever its columns.
    QHash<int, int> newRowOf;
    for (const QModelIndex& index : before) {
        if (newRowOf.contains(index.row()))
            continue;
        const AlertRow& alert = rows_.at(index.row());
        int occurrence = occurrenceOf(index.row());
        int found = -1;
        for (int i = 0; i < rows.size() && found < 0; ++i) {
            if (rows.at(i).sameAlertAs(alert) && occurrence-- == 0)
                found = i;
        }
        newRowOf.insert(index.row(), found);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const int row = newRowOf.value(index.row());
        after.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    rows_ = std::move(rows);
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
