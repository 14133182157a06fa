#pragma once

#include "store/alertlistmodel.h"
#include "store/alertrecord.h"
#include "store/profilefile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct AppContext;

// The start-up of the program, every step in order. A failing step is skipped and the next one runs.
// What it asks of the main window and of the parts it drives goes out as signals, each carried out
// before the next step (direct connections).
class StartupSequence final : public QObject {
    Q_OBJECT
public:
    struct Environment {
        QString appFolder;     // as the system reports it: no "/" at the end
        QString programFolder; // the folder of the running program
        QString version;       // "5.2.1"
    };

    StartupSequence(AppContext& context, Environment environment, QObject* parent = nullptr);

    enum class Outcome {
        WentToTray,         // the main window is hidden behind the tray icon
        StayedOnScreen,     // the popup's second button asked for the main window to stay
        ProfileFileMissing, // no profile file: nothing loaded, the main window stays on screen
    };
    Outcome run();

    // Which records the start rules may fire, told by their time field. Only those are decoded and handed
    // to the rules at start; without a test, every record is.
    using StartRuleTest = std::function<bool(QStringView timeField)>;
    void setStartRuleTest(StartRuleTest test) { startRuleTest_ = std::move(test); }

    // The profile chosen when none is stored: the login name + ".dvk", or "ilvanes.dvk" without one.
    static QString defaultProfileName(const QString& userName);
    // The stored profile name as the start-up uses it: unchanged, or empty (none stored) when it holds
    // nothing but blanks or leads out of the program's folder ("..").
    static QString usableProfileName(const std::optional<QString>& stored);
    // The active profile as the start-up settles it: the usable stored name, else the default one.
    static QString activeProfileName(const std::optional<QString>& stored, const QString& userName);

signals:
    void schedulingStopRequested();
    void schedulingStartRequested();
    // On the NT family: the three system-action boxes other than log-off are to be disabled, their notice
    // zone shown.
    void ntSystemActionsDisableRequested();
    void captionChanged(const QString& caption);
    void dateLabelChanged(const QString& date);
    // The editor is to start on the kind "A tous les démarrages" with empty inputs.
    void firstKindRequested();
    void alertListClearRequested();
    // The next rows of the list, in file order. The rows before a record are in the list when its start
    // rules run.
    void alertRowsRead(const AlertListModel::Rows& rows);
    // The start rules are to be applied to this record, the current one; may show an alert popup and
    // return when it closes.
    void startRulesRequested(const AlertRecord& record);
    // The profile exists but cannot be read: the user must know, since the list shows nothing.
    void profileUnreadable(const QString& path, const QString& error);
    // The list has been filled from these contents: later changes of the file are measured from them.
    void listFilled(const ProfileBytes& profile);
    // The tray icon is to take over and the main window to go away.
    void trayRequested();

private:
    AppContext& context_;
    Environment environment_;
    StartRuleTest startRuleTest_;
};
