#pragma once

#include "popup/countdowns.h"
#include "popup/popupload.h"
#include "store/alertrecord.h"

#include <QDialog>

#include <memory>

struct AppContext;
class FlatButton;
class LineWidget;
class QLabel;
class QPlainTextEdit;
class QTimer;
class ShapeWidget;
struct SkinFile;

// The alert popup: every due alert reaches the user through it. It shows a message with its kind, or
// counts down ten steps and then starts a file or performs a system action. It keeps its own copy of the
// alert and of the command it opened for, so that nothing read meanwhile changes what it shows or starts.
//
// Each showing has a popup of its own: load runs the load steps from the alert it is given, PendingLaunch,
// the start-up choice and the active skin. The constructor with an alert builds and loads at once; a
// popup built ahead (prepare) is loaded when its alert is due.
class frmIlvane final : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 481;  // 7215 twips
    static constexpr int ClientHeight = 200; // 3000 twips
    static constexpr int StepMs = 600;

    frmIlvane(AppContext& context, const AlertRecord& alert, QWidget* parent = nullptr);
    ~frmIlvane() override;

    // Builds a popup for an alert not known yet, a moment before an alert's second, after the program may
    // have slept a while: its controls built and painted once off screen, its window made on the display but
    // not shown. What building, painting and mapping a popup needs is then at hand, which otherwise costs the
    // due second tens of milliseconds. It touches nothing of the program's state and is not counted among the
    // open popups until it is loaded.
    static std::unique_ptr<frmIlvane> prepare(AppContext& context);
    // The load steps for this alert, once: a prepared popup becomes the alert's popup.
    void load(const AlertRecord& alert);

    // What the caller may change before showing it.
    void hideCommand2();
    // The first button reads "Annuler": a click cancels the countdown before it closes the popup.
    void offerCancel();

    PopupLoad::Mode mode() const { return load_.mode; }
    const AlertRecord& alert() const { return alert_; }
    // The steps left: 10 at load, down to 0; -1 once a file countdown has ended or a countdown is cancelled.
    int countdown() const;
    // The text of lblMESSAGE, with its line breaks as carriage return and line feed.
    const QString& messageText() const { return message_; }
    bool messageIsFailure() const { return failure_; }

    // One step of the file countdown and of the system-action countdown, as their timers run them.
    void fileCountdownStep();
    void systemActionStep();

    void clickClose();
    void toggleMainWindowAfterAlerts();

    // The number of alert popups in existence, whoever opened them; a prepared popup counts once loaded.
    static int openCount();

signals:
    // The first button closed the popup: the tray window is to be shown.
    void trayWindowRequested();
    // The system accepted a shut down, restart or log off: the program ends.
    void programEndRequested();

protected:
    // Escape and the frame's close box do what the first button does.
    void reject() override;

private:
    struct Unloaded {};
    frmIlvane(AppContext& context, Unloaded, QWidget* parent = nullptr);
    void buildWindow();
    void applySkin(const SkinFile& skin);
    void showMessage(const QString& text, bool failure);
    void showFace(const CountdownFace& face);

    AppContext& context_;
    AlertRecord alert_;
    PopupLoad load_;
    int countdown_ = PopupLoad::StartSteps;
    QString message_;
    bool failure_ = false;
    bool closed_ = false;
    bool command1Cancels_ = false; // the first button reads "Annuler" as the caller set it
    bool loaded_ = false;          // counted among the open popups from its load on
    std::unique_ptr<FileCountdown> fileCountdown_;
    std::unique_ptr<SystemActionCountdown> systemCountdown_;

    QLabel* dateLine_ = nullptr;
    QLabel* bellPicture_ = nullptr;
    QLabel* brandLabel_ = nullptr;
    LineWidget* kindRuleShadow_ = nullptr;
    LineWidget* kindRuleLight_ = nullptr;
    LineWidget* headRuleShadow_ = nullptr;
    LineWidget* headRuleLight_ = nullptr;
    ShapeWidget* messageFrame_ = nullptr;
    ShapeWidget* kindBand_ = nullptr;
    QPlainTextEdit* messageText_ = nullptr;
    QLabel* kindTitle_ = nullptr;
    QLabel* kindLabel_ = nullptr;
    FlatButton* closeButton_ = nullptr;
    FlatButton* mainWindowAfterButton_ = nullptr;
    QTimer* fileCountdownTimer_ = nullptr;
    QTimer* systemActionTimer_ = nullptr;
};

// Tells when the last alert popup in existence goes away, whoever opened it, so that alerts that waited
// for it can fire.
class AlertPopupTracker final : public QObject {
    Q_OBJECT
public:
    static AlertPopupTracker& instance();

signals:
    void allClosed();

private:
    friend class frmIlvane;
    AlertPopupTracker() = default;
};
