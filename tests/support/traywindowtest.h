#pragma once

#include "mainwindow/frmprincipal.h"
#include "platform/fake/fakeplatform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"
#include "support/startpopups.h"
#include "tray/fake/faketrayicon.h"
#include "tray/frmsmall.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The base of the tests that drive the real main window through its tray: the fake platform with the
// desktop's tray replaced by a fake icon, and a temporary program folder whose profile is "Marie.dvk"
// (the fake user's).
class TrayWindowTest : public QObject {
protected:
    QTemporaryDir dir;
    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<FakeTrayIcon> icon;
    std::unique_ptr<frmPrincipal> window;

    // Fresh fakes and an empty program folder, the clock at `now`: each test's beginning.
    void resetAt(const QDateTime& now) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        fake = std::make_unique<FakePlatform>();
        fake->clock.set(now);
        state = std::make_unique<AppState>();
        context = std::make_unique<AppContext>(AppContext{fake->platform, *state});
        icon = std::make_unique<FakeTrayIcon>();
    }
    void tearDown() {
        window.reset();
        icon.reset();
    }

    void writeProfile(const QList<AlertRow>& rows) {
        QCOMPARE(
            ProfileFile(fake->files, dir.filePath(QStringLiteral("Marie.dvk"))).RewriteProfileFromList(rows),
            std::nullopt);
    }

    // The window, then its start-up, each start alert's popup closed as it shows.
    void createWindow() { window = std::make_unique<frmPrincipal>(*context, nullptr, icon.get()); }
    void startUp() {
        window->show();
        closeAlertPopupsAsTheyShow(*window);
        window->runStartup({dir.path(), QStringLiteral("/usr/lib/ilvane"), QStringLiteral("5.2.1")});
    }
    void start() {
        createWindow();
        startUp();
    }

    QAction* entry(const QString& name) const {
        auto* action = window->trayWindow().menu().findChild<QAction*>(name);
        if (!action)
            qFatal("no menu entry %s", qPrintable(name));
        return action;
    }
    // Opens the menu with the right button and clicks the entry while it is open.
    void chooseInTray(const QString& name) {
        icon->whileMenuOpen = [this, name](QMenu&) {
            entry(name)->trigger();
        };
        icon->send(TrayIcon::Notification::ContextMenu);
        icon->whileMenuOpen = nullptr;
    }
};
