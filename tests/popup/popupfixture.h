#pragma once

#include "platform/fake/fakeplatform.h"
#include "popup/frmilvane.h"
#include "store/appcontext.h"
#include "store/appstate.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// Power requests that record themselves and let the test look at the popup at the moment of the call.
class WatchingPower final : public PowerActions {
public:
    Done powerOff() override { return call(QStringLiteral("PowerOff")); }
    Done reboot() override { return call(QStringLiteral("Reboot")); }
    Done suspend() override { return call(QStringLiteral("Suspend")); }
    Done logOff() override { return call(QStringLiteral("LogOff")); }

    QStringList calls;
    std::function<void()> duringCall;
    std::optional<QString> failure; // the system's reason for refusing every request; none: accepted

private:
    Done call(const QString& name) {
        calls << name;
        if (duringCall)
            duringCall();
        if (failure)
            return Refusal{*failure};
        return {};
    }
};

// The services and shared values an alert popup reads, with its program folder in a temporary folder.
struct PopupFixture {
    QTemporaryDir dir;
    FakePlatform fake;
    WatchingPower power;
    Desktop* desktop = &fake.desktop;
    std::unique_ptr<Platform> platform;
    AppState state;
    std::unique_ptr<AppContext> context;

    // A real desktop or real power requests replace the fakes where given.
    explicit PopupFixture(Desktop* realDesktop = nullptr, PowerActions* realPower = nullptr) {
        if (realDesktop)
            desktop = realDesktop;
        PowerActions& powerActions = realPower ? *realPower : power;
        platform =
            std::make_unique<Platform>(Platform{fake.clock, fake.wallClockWatch, fake.settings, fake.system,
                                                *desktop, fake.dialogs, fake.files, powerActions});
        context = std::make_unique<AppContext>(AppContext{*platform, state});
        state.AppFolder = dir.path() + QLatin1Char('/');
        QDir().mkpath(state.skinFolder());
        fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 5, 6)));
    }

    // The popup for this alert, as the scheduler prepares it: the pending command, then the popup.
    std::unique_ptr<frmIlvane> open(const QString& date, const QString& time, const QString& message,
                                    const QString& pending = {}) {
        state.PendingLaunch = pending;
        return std::make_unique<frmIlvane>(*context, AlertRecord::fromTexts(date, time, message));
    }
};
