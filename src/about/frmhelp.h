#pragma once

#include <QDialog>

struct AppContext;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The help window: how to use Ilvane, with buttons to start the set-up assistant (when it is there) and
// to download the new version.
class frmHelp final : public QDialog {
    Q_OBJECT
public:
    static QString wizardFileName() { return QStringLiteral("Ilvane_Wizard.exe"); }

    frmHelp(AppContext& context, QWidget* parent = nullptr);

signals:
    // The assistant has been started and the help window closes: the main window is to go away.
    void wizardStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startWizard();

    AppContext& context_;
    QPlainTextEdit* helpText_;
    QPushButton* wizardButton_;
    QLabel* downloadLabel_;
    QPushButton* okButton_;
};
