#include "tray/clockpopup.h"

#include "store/appcontext.h"
#include "store/appstate.h"
#include "tray/frmdorclock.h"
#include "tray/singleshottimer.h"

ClockPopup::ClockPopup(AppContext& context, QObject* parent) : QObject(parent), context_(context) {}

ClockPopup::~ClockPopup() {
    if (window_)
        delete window_.data();
}

void ClockPopup::showAfresh() {
    context_.state.ClockRising = true;
    unload();
    show();
}

void ClockPopup::show() {
    if (window_)
        return;
    auto* clock = new frmDorClock(context_, timerFactory_ ? timerFactory_() : nullptr);
    window_ = clock;
    connect(clock, &frmDorClock::openMainWindowRequested, this, &ClockPopup::openMainWindowRequested);
    connect(clock, &frmDorClock::unloaded, this, [this, clock] {
        if (window_ == clock)
            window_.clear();
    });
    clock->Load();
}

frmDorClock* ClockPopup::window() const {
    return window_.data();
}

void ClockPopup::unload() {
    if (window_)
        window_->Unload();
}
