#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SyncActions;
class Dialogs;

// The window "Synchronisation…" of the Profils page, for one profile: the calendar's address, the user name
// and the password, "Synchroniser maintenant", "Ne plus synchroniser", and the last result. A sync that
// would delete many alerts is asked about first ("Non" by default).
class frmSynchro final : public QDialog {
    Q_OBJECT
public:
    frmSynchro(SyncActions& actions, Dialogs& dialogs, QWidget* parent = nullptr);

private:
    void showState();
    void synchronize();
    void runSync(bool allowManyDeletions);
    void stopSyncing();
    void restore();
    void setBusy(bool busy);

    SyncActions& actions_;
    Dialogs& dialogs_;
    QLineEdit* addressBox_;
    QLineEdit* userBox_;
    QLineEdit* passwordBox_;
    QPlainTextEdit* resultBox_;
    QPushButton* syncButton_;
    QPushButton* stopButton_;
    QPushButton* restoreButton_;
    QPushButton* closeButton_;
};
