#pragma once

#include "store/alertrow.h"

#include <QDialog>

struct AppState;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The confirmation of a deletion: shows the alert and asks "Oui" or "Non"; Enter, Escape and the close
// box answer "Non". Its check box switches the confirmation off for the deletions that follow.
class frmKill final : public QDialog {
    Q_OBJECT
public:
    frmKill(AppState& state, const AlertRow& row, QWidget* parent = nullptr);

    // Shows the window modally for the row and returns the answer; without a row there is nothing to
    // confirm and the answer is "Non".
    static bool confirm(AppState& state, const AlertRow* row, QWidget* parent);

    void done(int result) override;

private:
    AppState& state_;
    QLabel* messageCaption_ = nullptr;
    QLineEdit* dateBox_ = nullptr;
    QLineEdit* timeBox_ = nullptr;
    QPlainTextEdit* messageBox_ = nullptr;
    QCheckBox* skipConfirmationBox_ = nullptr;
    QPushButton* yesButton_ = nullptr;
    QPushButton* noButton_ = nullptr;
};
