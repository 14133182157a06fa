#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

struct AppContext;
class DesktopNotifications;
class frmDorClock;
class WakeTimer;

// Shows and unloads the clock window DorClock. The scheduler shows it afresh at its hours; the tray's
// clock entry shows it at once or unloads it. Where the program cannot place its windows (a Wayland
// session without X11) the clock would come up in the middle of the screen: there the hour is given as a
// desktop notification instead. While a full-screen window has the screen, the clock does not come up.
class ClockPopup final : public QObject {
    Q_OBJECT
public:
    explicit ClockPopup(AppContext& context, QObject* parent = nullptr);
    ~ClockPopup() override;

    // The scheduler's clock trigger: a clock on screen is unloaded and a new one rises from the bottom.
    void showAfresh();
    // Shows the clock; one already on screen goes on as it is.
    void show();
    // Unloads the clock at once, wherever it is.
    void unload();
    // The clock on screen, if any.
    frmDorClock* window() const;

    // Tests pace the clock's steps themselves.
    using TimerFactory = std::function<std::unique_ptr<WakeTimer>()>;
    void setTimerFactory(TimerFactory factory) { timerFactory_ = std::move(factory); }
    // The hour as a notification rather than a window; chosen at construction by the display platform.
    void setNotifications(std::unique_ptr<DesktopNotifications> notifications);

signals:
    // The clock's open button: the main window is wanted.
    void openMainWindowRequested();

private:
    AppContext& context_;
    QPointer<frmDorClock> window_;
    TimerFactory timerFactory_;
    std::unique_ptr<DesktopNotifications> notifications_;
};
