#include "popup/countdowns.h"

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/poweractions.h"
#include "popup/popuptexts.h"
#include "store/appstate.h"

namespace {

// The countdown has ended with the program staying: its timer stops, and nothing is left for a popup to
// start.
void endStaying(CountdownFace& face, AppState& state) {
    face.running = false;
    state.PendingLaunch.clear();
}

} // namespace

FileCountdown::FileCountdown(Desktop& desktop, AppState& state, QString fileShown, QString command, int steps)
    : desktop_(desktop), state_(state), fileShown_(std::move(fileShown)), command_(std::move(command)),
      steps_(steps) {
    face_.message = PopupTexts::launchAtLoad(fileShown_, steps_);
}

void FileCountdown::tick() {
    if (!face_.running)
        return;
    if (steps_ <= 0) {
        // The command started at the previous step.
        face_.message = PopupTexts::launchReport(fileShown_);
        steps_ = -1;
        face_.command1Caption = PopupTexts::OkAfterLaunch;
        endStaying(face_, state_);
        return;
    }
    --steps_;
    face_.message = PopupTexts::launchCounting(fileShown_, steps_);
    if (steps_ != 0)
        return;
    emit busyChanged(true);
    const Done started = desktop_.runCommandLine(command_.trimmed(), Desktop::WindowMode::NormalWithFocus);
    emit busyChanged(false);
    if (started.refused()) {
        face_.failure = true;
        face_.message = PopupTexts::launchFailure(fileShown_, started.reason());
        face_.command1Caption = PopupTexts::OkAfterLaunch;
        endStaying(face_, state_);
    }
}

void FileCountdown::cancel() {
    steps_ = -1;
    endStaying(face_, state_);
}

SystemActionCountdown::SystemActionCountdown(PowerActions& power, AppState& state, const Clock& clock,
                                             MessageContent::SystemAction action, QString message, int steps)
    : power_(power), state_(state), clock_(clock), action_(action), steps_(steps) {
    face_.message = std::move(message);
}

void SystemActionCountdown::tick() {
    if (!face_.running)
        return;
    if (steps_ > 0)
        --steps_;
    // The text is rebuilt from the action that its first letter names.
    const QString name = PopupTexts::systemActionNameByInitial(face_.message);
    if (!name.isEmpty())
        face_.message = PopupTexts::systemActionCounting(name, steps_);
    if (steps_ > 0)
        return;
    face_.command1Enabled = false; // too late to cancel
    request();
}

void SystemActionCountdown::request() {
    using Action = MessageContent::SystemAction;
    if (action_ == Action::Sleep) {
        // The report is written before the machine sleeps, so that it shows when it went to sleep.
        face_.message = PopupTexts::suspendReport(clock_.now().time());
        face_.command1Caption = PopupTexts::Ok;
        face_.command1Enabled = true;
        endStaying(face_, state_);
        emit aboutToRequest();
        if (const Done suspended = power_.suspend(); suspended.refused())
            reportRefusal(suspended.reason());
        return;
    }
    // PendingLaunch stays while the request is made: accepted, it ends the program; refused, the report
    // below ends the countdown with the program staying.
    face_.running = false;
    emit aboutToRequest();
    // Only an accepted request ends the program: after a refusal it stays, with the alerts still to come.
    if (const Done accepted = exitRequest(); accepted.refused()) {
        reportRefusal(accepted.reason());
        return;
    }
    emit programEndRequested();
}

Done SystemActionCountdown::exitRequest() {
    using Action = MessageContent::SystemAction;
    switch (action_) {
    case Action::ShutDown:
        return power_.powerOff();
    case Action::Restart:
        return power_.reboot();
    case Action::Disconnect:
        return power_.logOff();
    case Action::Sleep:
    case Action::None:
        break;
    }
    return {};
}

void SystemActionCountdown::reportRefusal(const QString& reason) {
    face_.failure = true;
    face_.message = PopupTexts::systemActionRefused(action_, reason);
    face_.command1Caption = PopupTexts::Ok;
    face_.command1Enabled = true;
    endStaying(face_, state_);
}
