/*
 * Implements the alert list as a flat three-column table whose rows are each one packed UTF-8
 * block: two 4-byte lengths, then date, time and message. pack, packAtStartup and unpack convert
 * between blocks and rows; every read (data, row, rows, findAlert) unpacks on demand. The mutators
 * wrap their changes in the model's begin/end or layout signals, and reorder and
 * replaceRowsKeepingPlaces move persistent indexes with their rows.
 */
#include "store/alertlistmodel.h"

#include "store/blanks.h"
#include "store/windows1252.h"

#include <QHash>

namespace {

// Lengths are stored least significant byte first, four bytes each, so a length must fit in 32
// bits.
constexpr qsizetype LengthBytes = 4;

// For example a length of 300 is appended as the bytes 2C 01 00 00.
void appendLength(QByteArray& packed, qsizetype length) {
    for (int b = 0; b < LengthBytes; ++b)
        packed.append(char((quint32(length) >> (8 * b)) & 0xFF));
}

// Reads back what appendLength wrote, starting at `at`; the caller must ensure four bytes are
// there.
qsizetype lengthAt(const QByteArray& packed, qsizetype at) {
    quint32 length = 0;
    for (int b = 0; b < LengthBytes; ++b)
        length |= quint32(quint8(packed.at(at + b))) << (8 * b);
    return qsizetype(length);
}

} // namespace

// Only the date and time lengths are stored: the message is whatever follows them. Date "12/03/24"
// and time "14:30" give 08 00 00 00 05 00 00 00, then the 13 text bytes, then the message.
QByteArray AlertListModel::pack(const AlertRow& row) {
    const QByteArray date = row.date.toUtf8(), time = row.time.toUtf8(), message = row.message.toUtf8();
    QByteArray packed;
    packed.reserve(2 * LengthBytes + date.size() + time.size() + message.size());
    appendLength(packed, date.size());
    appendLength(packed, time.size());
    packed += date;
    packed += time;
    packed += message;
    return packed;
}

// Builds the same block as pack without creating any QString.
QByteArray AlertListModel::packAtStartup(const char* record) {
    // Date and message trimmed of blanks, time as stored, as AlertRow::atStartup has them.
    const AlertRecord::FieldBytes fields = AlertRecord::fieldsOf(record);
    const QByteArrayView date = Blanks::trim(fields.date), time = fields.time,
                         message = Blanks::trim(fields.message);
    // Lengths are counted in UTF-8 bytes, which exceed the record's byte counts wherever a
    // character needs more than one UTF-8 byte; measuring first makes the reservation exact.
    const qsizetype dateLength = Windows1252::utf8Length(date), timeLength = Windows1252::utf8Length(time);
    QByteArray packed;
    packed.reserve(2 * LengthBytes + dateLength + timeLength + Windows1252::utf8Length(message));
    appendLength(packed, dateLength);
    appendLength(packed, timeLength);
    Windows1252::appendUtf8(packed, date);
    Windows1252::appendUtf8(packed, time);
    Windows1252::appendUtf8(packed, message);
    return packed;
}

AlertRow AlertListModel::unpack(const QByteArray& packed) {
    if (packed.size() < 2 * LengthBytes)
        return {}; // never packed: every row has its lengths
    // The message is the tail after both lengths and both texts.
    const qsizetype dateLength = lengthAt(packed, 0), timeLength = lengthAt(packed, LengthBytes);
    const QByteArrayView texts = QByteArrayView(packed).sliced(2 * LengthBytes);
    return {QString::fromUtf8(texts.first(dateLength)),
            QString::fromUtf8(texts.sliced(dateLength, timeLength)),
            QString::fromUtf8(texts.sliced(dateLength + timeLength))};
}

QList<QByteArray> AlertListModel::packAll(const QList<AlertRow>& rows) {
    QList<QByteArray> packed;
    packed.reserve(rows.size());
    for (const AlertRow& row : rows)
        packed.append(pack(row));
    return packed;
}

QList<AlertRow> AlertListModel::rows() const {
    QList<AlertRow> all;
    all.reserve(rows_.size());
    for (const QByteArray& packed : rows_)
        all.append(unpack(packed));
    return all;
}

// A flat table: only the invisible root has rows.
int AlertListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int AlertListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AlertListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Each call unpacks the whole row, even to give one column.
    const AlertRow row = unpack(rows_.at(index.row()));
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
    // The edit role gives the message with its line breaks kept.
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

// Emptying the by-value list drops this copy of the texts before the reset, so they are not held
// beside the packed rows.
void AlertListModel::setRows(QList<AlertRow> rows) {
    QList<QByteArray> packed = packAll(rows);
    rows = {};
    Rows gathered;
    gathered.packed_ = std::move(packed);
    setRows(std::move(gathered));
}

void AlertListModel::setRows(Rows rows) {
    // A reset tells views to drop every index at once, persistent ones included.
    beginResetModel();
    rows_ = std::move(rows.packed_);
    endResetModel();
}

void AlertListModel::appendRow(const AlertRow& row) {
    insertAlertRow(int(rows_.size()), row);
}

void AlertListModel::appendRows(const Rows& rows) {
    if (rows.isEmpty())
        return;
    // The new rows take positions from the present count on: 3 rows plus 2 new insert rows 3 to 4.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size() - 1));
    // An empty list shares the batch rather than copying it: the start-up fills the list this way.
    if (rows_.isEmpty())
        rows_ = rows.packed_;
    else
        rows_.append(rows.packed_);
    endInsertRows();
}

void AlertListModel::insertAlertRow(int position, const AlertRow& row) {
    beginInsertRows({}, position, position);
    rows_.insert(position, pack(row));
    endInsertRows();
}

void AlertListModel::removeAlertRow(int index) {
    beginRemoveRows({}, index, index);
    rows_.removeAt(index);
    endRemoveRows();
}

void AlertListModel::reorder(const QList<int>& order) {
    // Nothing happens unless there is one entry per present row.
    if (order.size() != rows_.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Inverse of `order`: with order {2, 0, 1}, old row 2 goes to 0, old 0 to 1, old 1 to 2, so a
    // persistent index on old row 0 moves to row 1.
    QList<int> newPosition(rows_.size());
    QList<QByteArray> reordered;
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

// The decrement runs only on a match, so `occurrence` counts matching rows: 1 returns the second
// equal row.
int AlertListModel::findAlert(const AlertRow& alert, int occurrence) const {
    for (int i = 0; i < rows_.size(); ++i) {
        if (unpack(rows_.at(i)).sameAlertAs(alert) && occurrence-- == 0)
            return i;
    }
    return -1;
}

// Unpacks every row before `row`, so the cost grows with its position.
int AlertListModel::occurrenceOf(int row) const {
    const AlertRow alert = unpack(rows_.at(row));
    int occurrence = 0;
    for (int i = 0; i < row; ++i) {
        if (unpack(rows_.at(i)).sameAlertAs(alert))
            ++occurrence;
    }
    return occurrence;
}

void AlertListModel::replaceRowsKeepingPlaces(QList<AlertRow> rows) {
    Rows gathered;
    gathered.packed_ = packAll(rows);
    replaceRowsKeepingPlaces(std::move(gathered));
}

// The fresh rows may differ in number and order; each old persistent row is matched to the
// same-numbered occurrence of its alert among them, or to -1 when fewer equal alerts remain.
void AlertListModel::replaceRowsKeepingPlaces(Rows gathered) {
    const QList<QByteArray>& rows = gathered.packed_;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // Where each kept alert stands among the fresh rows, found once per row whatever its columns.
    QHash<int, int> newRowOf;
    for (const QModelIndex& index : before) {
        // Several indexes (one per column) can share a row; the search runs once for it.
        if (newRowOf.contains(index.row()))
            continue;
        const AlertRow alert = unpack(rows_.at(index.row()));
        int occurrence = occurrenceOf(index.row());
        int found = -1;
        for (int i = 0; i < rows.size() && found < 0; ++i) {
            if (unpack(rows.at(i)).sameAlertAs(alert) && occurrence-- == 0)
                found = i;
        }
        newRowOf.insert(index.row(), found);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const int row = newRowOf.value(index.row());
        // createIndex, because rows_ still holds the old rows and index() would check the new
        // positions against them; a lost alert gets an invalid index.
        after.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    rows_ = std::move(gathered.packed_);
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
