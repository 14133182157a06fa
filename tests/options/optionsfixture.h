#pragma once

#include "options/filelistbox.h"
#include "options/frameoptions.h"
#include "support/mainwindowtest.h"

#include <functional>

// The main window with its options panel. What the panel and the help ask of the alert popup (a modal
// window), of the profile and of the tray is counted instead of done.
struct OptionsFixture : MainWindowTest {
    using MainWindowTest::MainWindowTest;

    int popupsShown = 0;
    int profileChanges = 0;
    int trayShownAndHidden = 0;
    std::function<void()> onPopup;
    std::function<void()> onProfileChanged;

    // Builds the window and runs its start-up; the window stays on screen.
    void start() {
        createWindow();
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
        startUp();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void openOptions() const {
        if (!window->optionsOpen())
            click(QStringLiteral("cmdOptions"));
    }
    // The panel open on one of its pages, by the page's button ("OptSession", "OptSkin", …).
    void openPage(const QString& pageButton) const {
        openOptions();
        click(pageButton);
    }
    frameOptions* panel() const { return window->optionsPanel(); }
    // The Profils page's list of profile files.
    FileListBox* profileList() const { return control<FileListBox>(QStringLiteral("FileSessions")); }
};
