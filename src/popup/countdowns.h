#pragma once

#include "platform/refusable.h"
#include "store/messagecontent.h"

#include <QObject>
#include <QString>

class Clock;
class Desktop;
class PowerActions;
struct AppState;

// What a countdown shows in the popup; the window draws it after every step.
struct CountdownFace {
    QString message;
    bool failure = false;    // the message turns red and bold
    QString command1Caption; // empty: unchanged
    bool command1Enabled = true;
    bool running = true; // its timer ticks on
};

// The file countdown (Timer1): ten steps of 600 ms, then the alert's command is started; one step later
// the popup reports it. A command that cannot be started is reported in red with the system's reason.
class FileCountdown final : public QObject {
    Q_OBJECT
public:
    FileCountdown(Desktop& desktop, AppState& state, QString fileShown, QString command, int steps);

    void tick();
    // "Annuler": nothing is started, PendingLaunch is emptied.
    void cancel();

    int steps() const { return steps_; }
    const CountdownFace& face() const { return face_; }

signals:
    // Around the start of the command, so that the window shows that it is busy.
    void busyChanged(bool busy);

private:
    Desktop& desktop_;
    AppState& state_;
    QString fileShown_;
    QString command_;
    int steps_;
    CountdownFace face_;
};

// The system-action countdown (Timer2): ten steps of 600 ms, then the machine is shut down or restarted,
// the session ended, or the machine suspended. After an accepted exit request the program ends; after a
// suspend the popup stays with the time it went to sleep. A request that the system refuses is reported
// in red with the system's reason, and the program stays.
class SystemActionCountdown final : public QObject {
    Q_OBJECT
public:
    SystemActionCountdown(PowerActions& power, AppState& state, const Clock& clock,
                          MessageContent::SystemAction action, QString message, int steps);

    void tick();
    // "Annuler": nothing is performed.
    void cancel() {
        steps_ = -1;
        face_.running = false;
    }

    int steps() const { return steps_; }
    const CountdownFace& face() const { return face_; }

signals:
    // Right before the request is made, when the face already shows the last step (the button disabled,
    // or the suspend's report), so that the window can draw it first.
    void aboutToRequest();
    // The system accepted an exit request: the program is to end.
    void programEndRequested();

private:
    void request();
    // Shut down, restart or log off; refused with the system's reason.
    Done exitRequest();
    void reportRefusal(const QString& reason);

    PowerActions& power_;
    AppState& state_;
    const Clock& clock_;
    MessageContent::SystemAction action_;
    int steps_;
    CountdownFace face_;
};
