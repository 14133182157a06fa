#include "tray/clockpopup.h"

#include "platform/activewindow.h"
#include "platform/clock.h"
#include "platform/desktopnotifications.h"
#include "platform/frenchdates.h"
#include "platform/platform.h"
#include "scheduler/waketimer.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "tray/frmdorclock.h"

#include <QGuiApplication>
#include <QScreen>

ClockPopup::ClockPopup(AppContext& context, QObject* parent) : QObject(parent), context_(context) {
    // Wayland lets no program place its windows; the program takes X11 wherever there is one.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        notifications_ = std::make_unique<DesktopNotifications>();
}

void ClockPopup::setNotifications(std::unique_ptr<DesktopNotifications> notifications) {
    notifications_ = std::move(notifications);
}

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
    if (notifications_) {
        // The hour as the clock shows it, the date as its day line, for as long as it waits idle.
        const QDateTime now = context_.platform.clock.now();
        notifications_->show(FrenchDates::timeHoursMinutes(now.time()),
                             FrenchDates::longDateCapitalised(now.date()), frmDorClock::IdleMs);
        return;
    }
    if (window_)
        return;
    // A full-screen window (a film, a game, a presentation) keeps its screen: the clock, which no window
    // manager stacks, would come up over it, where as a managed window it stayed out of sight beneath.
    if (const QScreen* screen = QGuiApplication::primaryScreen();
        screen && ActiveWindow::isFullScreenOn(screen->geometry()))
        return;
    auto* clock = new frmDorClock(context_, timerFactory_ ? timerFactory_() : nullptr);
    window_ = clock;
    connect(clock, &frmDorClock::openMainWindowRequested, this, &ClockPopup::openMainWindowRequested);
    connect(clock, &frmDorClock::unloaded, this, [this, clock] {
        if (window_ == clock)
            window_.clear();
    });
    clock->load();
}

frmDorClock* ClockPopup::window() const {
    return window_.data();
}

void ClockPopup::unload() {
    if (notifications_)
        notifications_->close();
    if (window_)
        window_->unload();
}
