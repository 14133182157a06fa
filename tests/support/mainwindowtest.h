#pragma once

#include "mainwindow/frmprincipal.h"
#include "support/profilewrites.h"
#include "support/startpopups.h"
#include "support/testbed.h"
#include "support/testcalendarwork.h"
#include "tray/fake/faketrayicon.h"
#include "tray/frmsmall.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The real main window on the fakes of a test bed, over a temporary program folder whose profile in use
// is "Marie.dvk" (the fake user's). Every test of the main window, its editor, options and tray builds it
// here and finds controls by their object names.
struct MainWindowTest : TestBed {
    using TestBed::TestBed;
    ~MainWindowTest() { window.reset(); }

    // A fake tray icon, when the test clicks the tray; without it the desktop's tray (none on the
    // offscreen platform) holds the icon.
    std::unique_ptr<FakeTrayIcon> icon;
    // The calendar work, in the test's own process: calendar files read and written for real, a scripted
    // server and a secret store in memory.
    TestCalendarWork calendars{fake.files, fake.clock, folder()};
    std::unique_ptr<frmPrincipal> window;

    static inline const QString ProfileName = QStringLiteral("Marie.dvk");
    QString profilePath() const { return file(ProfileName); }
    ProfileFile activeProfile() { return profile(ProfileName); }
    QByteArray profileBytes() const {
        QFile stored(profilePath());
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    }
    // A profile file holding these alerts (date, time, message); without a name, the one in use.
    void writeProfile(const QString& name, const QList<AlertRow>& rows) {
        QVERIFY(ProfileWrites::rows(profile(name), rows));
    }
    void writeProfile(const QList<AlertRow>& rows) { writeProfile(ProfileName, rows); }
    // Any file of the program folder, its folders made as needed.
    void writeFile(const QString& relativePath, const QByteArray& content = "0\r\n") {
        QDir().mkpath(QFileInfo(file(relativePath)).absolutePath());
        QFile written(file(relativePath));
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(content);
    }

    void useFakeTray() { icon = std::make_unique<FakeTrayIcon>(); }
    void createWindow() {
        window = std::make_unique<frmPrincipal>(context, nullptr, icon.get());
        window->useCalendarWork(calendars.work);
    }
    // The window's start-up, each start alert's popup closed as it shows.
    void startUp() {
        closeAlertPopupsAsTheyShow(*window);
        window->runStartup({folder(), QStringLiteral("/usr/lib/ilvane"), QStringLiteral("5.2.1")});
    }
    // The program's start as the user runs it: the window's start-up, hidden, then the window shows unless
    // the start-up put it behind the tray.
    void launch() {
        createWindow();
        window->winId();
        startUp();
        if (!window->wentToTray())
            window->show();
    }
    // The program started on a profile holding these rows, its window then on screen.
    void start(const QList<AlertRow>& stored = {}) {
        if (!stored.isEmpty())
            writeProfile(stored);
        createWindow();
        startUp();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // A control of the window by its object name; a missing one ends the test program.
    template <class T> T* control(const QString& name) const {
        T* found = window->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    void click(const QString& name) const {
        QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton);
    }

    QAction* trayEntry(const QString& name) const {
        auto* action = window->trayWindow().menu().findChild<QAction*>(name);
        if (!action)
            qFatal("no menu entry %s", qPrintable(name));
        return action;
    }
    // Opens the fake tray icon's menu with the right button and clicks the entry while it is open. A panel
    // shows the menu itself: there the entry is chosen from the panel's.
    void chooseInTray(const QString& name) {
        if (icon->onPanel) {
            trayEntry(name)->trigger();
            return;
        }
        icon->whileMenuOpen = [this, name](QMenu&) {
            trayEntry(name)->trigger();
        };
        icon->send(TrayIcon::Notification::ContextMenu);
        icon->whileMenuOpen = nullptr;
    }
};

// Runs `action` on the next modal window of type T, from inside its event loop, as a user would act on
// it. Gives up after `timeoutMs`.
template <class T> void onNextModal(std::function<void(T*)> action, int timeoutMs = 5000) {
    auto* timer = new QTimer(qApp);
    auto remaining = std::make_shared<int>(timeoutMs / 10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, remaining] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(window);
        } else if (--*remaining <= 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Closes every modal window of type T that opens while it lives, and counts them.
template <class T> class ModalCloser {
public:
    ModalCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
                if (window != last_) {
                    last_ = window;
                    ++count;
                    if (onShown)
                        onShown(window);
                }
                window->close();
            }
        });
        timer_.start(10);
    }
    int count = 0;
    std::function<void(T*)> onShown;

private:
    QTimer timer_;
    const void* last_ = nullptr;
};

template <class T> T* child(QObject* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}
