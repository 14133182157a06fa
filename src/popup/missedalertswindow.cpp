/*
 * Builds the modeless missed-alerts window: a short explanation, a four-column list and an Ok
 * button. Rows are appended through add, and Ok only closes the window.
 */
#include "popup/missedalertswindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

MissedAlertsWindow::MissedAlertsWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MissedAlertsWindow"));
    setWindowTitle(MissedAlerts::Title);
    // Closing, through Ok or the frame, deletes the window, so any pointer kept to it dangles once
    // it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(QStringLiteral("Ces ilvanes sont passées pendant qu'Ilvane ne les surveillait pas. "
                                  "Les programmes et les actions n'ont pas été lancés."),
                   this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("MissedAlertsList"));
    list_->setHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Heure"), QStringLiteral("Type"), QStringLiteral("Ilvane")});
    list_->setRootIsDecorated(false);
    // The rows are only read; nothing in the list can be selected.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->header()->setStretchLastSection(true);
    layout->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName(QStringLiteral("MissedAlertsOk"));
    ok_->setDefault(true);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    resize(560, 300);
}

// Rows go after those already listed, so alerts missed again while the window is open join the
// earlier ones. Only the date, time and kind columns are sized to their contents; the message
// column takes the rest because the last section stretches.
void MissedAlertsWindow::add(const QList<MissedAlertRow>& rows) {
    for (const MissedAlertRow& row : rows)
        new QTreeWidgetItem(list_, {row.date, row.time, row.kind, row.text});
    for (int column = 0; column < 3; ++column)
        list_->resizeColumnToContents(column);
}
