#pragma once

#include "mainwindow/frmprincipal.h"
#include "options/frameoptions.h"
#include "platform/fake/fakeplatform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"
#include "support/startpopups.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The real main window on the fake platform, started on a temporary program folder: the profile in use
// is "Marie.dvk" (the fake user's), and the options panel can be opened at once.
struct MainWindowFixture {
    // The program folder lies inside a folder of its own, so that what a test puts beside it ("../") is
    // the test's alone, whatever else runs at the same time.
    QTemporaryDir parent;
    QTemporaryDir dir{parent.filePath(QStringLiteral("ilvane-XXXXXX"))};
    FakePlatform fake;
    AppState state;
    Platform platform;
    AppContext context{platform, state};
    std::unique_ptr<frmPrincipal> window;
    int popupsShown = 0;
    int profileChanges = 0;
    int trayShownAndHidden = 0;

    // Settings other than the fake's (the INI store with its autostart file) may be given.
    explicit MainWindowFixture(SettingsStore* settings = nullptr)
        : platform{fake.clock,   settings ? *settings : fake.settings,
                   fake.system,  fake.desktop,
                   fake.dialogs, fake.files,
                   fake.power} {}

    QString folder() const { return dir.path() + QLatin1Char('/'); }

    // Builds the window and runs its start-up; the window stays on screen.
    void start() {
        window = std::make_unique<frmPrincipal>(context);
        OptionsHost& requests = window->optionsRequests();
        QObject::connect(&requests, &OptionsHost::alertPopupRequested, window.get(), [this] {
            ++popupsShown;
            if (onPopup)
                onPopup();
        });
        QObject::connect(&requests, &OptionsHost::profileSwitched, window.get(), [this] {
            ++profileChanges;
            if (onProfileChanged)
                onProfileChanged();
        });
        QObject::connect(&requests, &OptionsHost::trayRequested, window.get(),
                         [this] { ++trayShownAndHidden; });
        window->show();
        closeAlertPopupsAsTheyShow(*window);
        window->runStartup({dir.path(), QStringLiteral("/opt/ilvane"), QStringLiteral("5.2.1")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    std::function<void()> onPopup;
    std::function<void()> onProfileChanged;

    template <typename T> T* find(const QString& name) const {
        T* child = window->findChild<T*>(name);
        if (!child)
            qWarning("no control %s", qPrintable(name));
        return child;
    }
    void click(const QString& name) const { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    void openOptions() const {
        if (!window->optionsOpen())
            click(QStringLiteral("cmdOptions"));
    }
    frameOptions* panel() const { return window->optionsPanel(); }

    // A profile file holding these alerts (date, time, message), never due at start.
    void writeProfile(const QString& name, const QList<AlertRow>& rows) {
        ProfileFile(fake.files, folder() + name).RewriteProfileFromList(rows);
    }
    void writeFile(const QString& relativePath, const QByteArray& content = "0\r\n") {
        QDir().mkpath(QFileInfo(folder() + relativePath).absolutePath());
        QFile file(folder() + relativePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};
