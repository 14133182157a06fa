#pragma once

#include "store/editorstate.h"
#include "editor/openingplan.h"
#include "store/messagecontent.h"

#include <QWidget>

#include <array>

struct AppContext;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class ClickablePicture;
class NoticeZone;

// The alert editor, the left half of the main window: 1] the schedule kind, 2] the date and/or the time,
// 3] the message or the file or system action to launch. Its controls keep one another consistent:
// every change, whether the user's or the program's, runs the same handler.
class AlertEditor final : public QWidget {
    Q_OBJECT
public:
    explicit AlertEditor(AppContext& context, QWidget* parent = nullptr);

    // The clicks of the editor's buttons, from code exactly as from the user.
    void selectKind(ScheduleKind kind);      // Option1 ... Option5
    void chooseWeekday(const QString& word); // a word chosen in cbJours
    void selectAction(ContentAction action); // optMessage, optProg
    void startNewAlert();                    // cmdNew
    void browseForFile();                    // cmdParcour: the file chooser

    // Puts a text into a masked box; a text that does not fit its mask is refused and the box keeps its
    // text. Returns whether the box took it.
    bool setDateText(const QString& text);
    bool setTimeText(const QString& text);
    // The path box (read-only to the user), whose change brings the system-action boxes in line.
    void setPathText(const QString& text);
    // The message, line breaks as carriage return + line feed.
    void setMessageText(const QString& text);

    // Loads a stored alert: boxes, kind, word, action, text and system action, in that order.
    void applyOpening(const OpeningPlan& plan);
    // After a save: the date, time and message boxes are emptied; the message box takes the focus.
    void emptyInputs();

    EditorState state() const;
    ScheduleKind kind() const { return kind_; }
    ContentAction action() const { return action_; }
    QString dateText() const;
    QString timeText() const;
    QString weekdayWord() const;
    QString messageText() const;
    QString pathText() const;

    // While an opened alert is edited the save button reads "Modifier" and a save replaces that alert;
    // any other caption saves a new alert.
    QString saveCaption() const;
    void setSaveCaption(const QString& caption);
    void startModifying();
    bool isModifying() const { return modifying_; }
    QPushButton* saveButton() const { return saveButton_; }

    // On the systems where only log-off works: the three other system-action boxes are disabled, and a
    // click on them shows the notice.
    void disableNtSystemActions();

    // While the program is inactive, Image2 stands in place of Image1 and explains the state.
    void setInactiveLook(bool inactive);
    bool inactiveLook() const;

    static inline const QString ModifyCaption = QStringLiteral("Modifier");
    static inline const QString InitialSaveCaption = QStringLiteral("&Enregister");
    static inline const QString NewAlertSaveCaption = QStringLiteral("Enregister");
    static inline const QString AfterDeletionSaveCaption = QStringLiteral("Enregistrer");
    static inline const QString InactiveNotice = QStringLiteral(
        "Ilvane est inactif\r\nPour le réactiver, cliquez droit sur l'icone d'Ilvane à côté de "
        "l'heure,\r\nCochez en suite \"Activer Ilvane\"");

private:
    QWidget* buildKindFrame();
    QWidget* buildDateTimeRow();
    QWidget* buildContentFrame();
    QWidget* buildButtons();

    void applyKind(ScheduleKind kind);
    void applyAction(ContentAction action);
    void systemBoxChanged(int box, bool ticked);
    void pathChanged(const QString& text);
    void limitMessageLength();
    void showNotSupportedNotice();
    void showInactiveNotice();

    QRadioButton* kindButton(ScheduleKind kind) const;

    AppContext& context_;
    ScheduleKind kind_ = ScheduleKind::AtEveryStart;
    ContentAction action_ = ContentAction::Message;
    bool limitingMessage_ = false;
    bool modifying_ = false;

    std::array<QRadioButton*, 5> Option_{};
    QComboBox* weekdayBox_ = nullptr;
    QLabel* kindDescription_ = nullptr;
    QGroupBox* dateFrame_ = nullptr;
    QLineEdit* dateBox_ = nullptr;
    QGroupBox* timeFrame_ = nullptr;
    QLineEdit* timeBox_ = nullptr;
    QLabel* activePicture_ = nullptr;
    ClickablePicture* inactivePicture_ = nullptr;
    QGroupBox* contentFrame_ = nullptr;
    QPushButton* messageModeButton_ = nullptr;
    QPushButton* launchModeButton_ = nullptr;
    QPlainTextEdit* messageBox_ = nullptr;
    QWidget* launchPanel_ = nullptr;
    QLineEdit* pathBox_ = nullptr;
    QLabel* pathCaption_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    // One box for each system action, in MessageContent::SystemActions' order.
    std::array<QCheckBox*, MessageContent::SystemActions.size()> systemBoxes_{};
    NoticeZone* notSupportedZone_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
