/*
 * Builds the frame of saved alerts: a read-only tree view over the shared AlertListModel, with one
 * row selectable at a time, three labels above it in place of its hidden headers, and three
 * buttons below it. The date and time labels get the same fixed widths as their columns, so each
 * title sits over its column. The selection helpers all work through the view's selection model.
 * refreshTooltip reads the selected row back from the model, so the view and the model must stay
 * in step.
 */
#include "editor/alertlistframe.h"

#include "store/alertlistmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Each width sizes both a title label and its list column. Change only these constants, so the two
// stay equal.
constexpr int DateWidth = 74;
constexpr int TimeWidth = 46;

QLabel* titleLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* button(const QString& name, const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}
} // namespace

// Only a reference to the model is kept, so the model must live longer than the frame.
AlertListFrame::AlertListFrame(AlertListModel& model, QWidget* parent)
    : QGroupBox(QStringLiteral("Messages enregistrés"), parent), model_(model) {
    setObjectName(QStringLiteral("Frame7"));

    titleDate_ = titleLabel(QStringLiteral("lblTitreDate"), QStringLiteral("Date"), this);
    titleTime_ = titleLabel(QStringLiteral("lblTitreHeure"), QStringLiteral("Heure"), this);
    titleMessage_ = titleLabel(QStringLiteral("lblTitreMessage"), QStringLiteral("Message"), this);
    titleDate_->setFixedWidth(DateWidth);
    titleTime_->setFixedWidth(TimeWidth);
    // The two sortable titles are dark red.
    for (QLabel* sortable : {titleDate_, titleMessage_})
        sortable->setStyleSheet(QStringLiteral("color: rgb(189, 0, 0);"));

    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("ListView1"));
    list_->setAccessibleName(QStringLiteral("Messages enregistrés"));
    list_->setModel(&model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    // Single selection usually leaves at most one row selected, but selectedRow still copes with
    // several.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own tooltip and the header's click-to-sort are not used; the labels take the
    // header's place.
    list_->setHeaderHidden(true); // the title labels above stand for the headers
    list_->setTextElideMode(Qt::ElideRight);
    // The last column, the message, takes whatever width the date and time leave.
    list_->header()->setStretchLastSection(true);
    list_->header()->setMinimumSectionSize(20);
    // The widths are set after setModel, which gives the header its columns.
    list_->setColumnWidth(AlertListModel::DateColumn, DateWidth);
    list_->setColumnWidth(AlertListModel::TimeColumn, TimeWidth);

    open_ = button(QStringLiteral("cmdOpen"), QStringLiteral("&Ouvrir"),
                   QStringLiteral(" Ouvrir l'ilvane selectionnée (ou double-clique) "), this);
    refresh_ = button(QStringLiteral("CmdActualiser"), QStringLiteral("&Actualiser"), QString(), this);
    delete_ = button(QStringLiteral("cmdIlvaneKILL"), QStringLiteral("&Supprimer"),
                     QStringLiteral(" Supprimer la ligne selectionnée "), this);

    auto* titles = new QHBoxLayout;
    titles->setContentsMargins(4, 0, 0, 0);
    titles->setSpacing(0);
    titles->addWidget(titleDate_);
    titles->addWidget(titleTime_);
    // A stretch factor of 1 lets the message title take the rest of the row, like the stretched
    // last column below it.
    titles->addWidget(titleMessage_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open_);
    buttons->addWidget(refresh_);
    buttons->addWidget(delete_);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addLayout(titles);
    // The list takes all the extra height; the titles and the buttons keep their natural height.
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
}

// Returns the smallest selected row number: if rows 5 and 2 were selected, the result would be 2;
// with nothing selected it stays -1.
int AlertListFrame::selectedRow() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& index : rows)
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}

void AlertListFrame::clearSelection() {
    list_->selectionModel()->clear();
}

void AlertListFrame::selectRow(int row) {
    const QModelIndex index = model_.index(row, 0);
    // ClearAndSelect with Rows drops any earlier selection and selects the whole row, not just its
    // first cell.
    list_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // This also moves the current index, so keyboard navigation carries on from this row.
    list_->setCurrentIndex(index);
}

void AlertListFrame::refreshTooltip() {
    const int row = selectedRow();
    // With no selection the earlier tip stays in place.
    if (row < 0)
        return;
    const QString tip = model_.row(row).tooltip();
    list_->setToolTip(tip);
    // The tip is set on both the view and its viewport, so it shows whether the mouse is over the
    // rows or over the view's frame.
    list_->viewport()->setToolTip(tip);
}
