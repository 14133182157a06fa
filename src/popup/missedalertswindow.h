#pragma once

#include "popup/missedalerts.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTreeWidget;

// "Ilvanes manquées": the alerts that fell due while the program was not running, the machine slept or
// the clock was set ahead, each with its date, time, kind and message. A modeless window that only lists
// them; "Ok" closes it. Alerts missed again while it is open are added to it.
class MissedAlertsWindow final : public QDialog {
    Q_OBJECT
public:
    explicit MissedAlertsWindow(QWidget* parent = nullptr);

    void add(const QList<MissedAlertRow>& rows);
    QTreeWidget* list() const { return list_; }
    QPushButton* okButton() const { return ok_; }

private:
    QTreeWidget* list_;
    QPushButton* ok_;
};
