#pragma once

#include "store/alertrow.h"

#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Makes the process run as `account` when the test runs as root; otherwise, or with no account, as the
// test itself.
void runAsAccount(QProcess& process, const QString& account);

// Runs the real program on the test session's display (scripts/test-session.sh), in a sandbox of its own:
// a temporary home, configuration folders and program folder, and a system bus address that leads
// nowhere (a test that needs logind gives the address of its own fake).
class IlvaneSandbox {
public:
    IlvaneSandbox();
    ~IlvaneSandbox();
    IlvaneSandbox(const IlvaneSandbox&) = delete;
    IlvaneSandbox& operator=(const IlvaneSandbox&) = delete;

    bool isValid() const { return root_.isValid(); }
    QString home() const { return root_.path() + QStringLiteral("/home"); }
    QString configHome() const { return home() + QStringLiteral("/.config"); }
    QString machineConfig() const { return root_.path() + QStringLiteral("/etc-xdg"); }
    // The program's folder of profiles and skins, ending in "/".
    QString appFolder() const { return root_.path() + QStringLiteral("/ilvane/"); }
    QString path(const QString& relative) const { return root_.path() + QLatin1Char('/') + relative; }

    // Writes a profile file with these rows in the program's folder.
    void writeProfile(const QString& fileName, const QList<AlertRow>& rows) const;
    // Writes a settings value through the program's own settings store on the sandbox's files.
    void writeSetting(const QString& path, const QString& value) const;
    std::optional<QString> readSetting(const QString& path) const;
    QByteArray readFile(const QString& path) const;

    // The environment the program runs with; tests may add to it before start().
    QProcessEnvironment& environment() { return environment_; }

    // Runs the program as this account when the test runs as root (a desktop that refuses root, such as
    // sway, runs as an unprivileged account, and so do its programs); the sandbox becomes the account's,
    // and the account runs a copy of the build's executables kept in it. A copy outside the build tree
    // seeds no sample skins.
    void runAs(const QString& account) { account_ = account; }

    // Starts the program; false when it could not be started.
    bool start(const QStringList& arguments = {});
    // Starts a second copy of the program in the same sandbox; returns it (not owned by the sandbox).
    std::unique_ptr<QProcess> startAnother(const QStringList& arguments = {}) const;
    QProcess& process() { return *process_; }
    // The program starts hidden behind its tray icon: starting it again brings its main window up, as a
    // user would. Returns the main window, or empty on timeout.
    QString bringMainWindowUp(int timeoutMs);
    bool isRunning() const;
    // Waits for the program to end by itself; true when it did.
    bool waitForExit(int timeoutMs);
    // Ends the program if it still runs.
    void stop();

    // The program's visible windows whose title matches the regular expression, as X window ids.
    QStringList visibleWindows(const QString& titlePattern) const;
    // The same, visible or not (a window hidden behind the tray icon).
    QStringList windows(const QString& titlePattern) const;
    // Waits until such a window is visible; its id, or empty on timeout.
    QString waitForWindow(const QString& titlePattern, int timeoutMs) const;
    bool waitForNoWindow(const QString& titlePattern, int timeoutMs) const;
    QString windowTitle(const QString& windowId) const;
    // Waits until the program's icon sits in the session's tray at the bottom of the screen: a small
    // visible window of the program there. Its id, or empty on timeout.
    QString waitForTrayIcon(int timeoutMs) const;
    // A window's place on the screen.
    static QRect geometry(const QString& windowId);

    // xdotool, with the given arguments; its standard output, trimmed.
    static QString xdotool(const QStringList& arguments);
    // Saves a picture of the whole screen into the build's screenshots folder; returns its path.
    static QString screenshot(const QString& name);

    // The output the program wrote so far, or why it could not start, for failure messages.
    QString output() const;

private:
    QString account_;
    QTemporaryDir root_;
    mutable QString programCopy_; // the copy the account runs, once made
    QProcessEnvironment environment_;
    std::unique_ptr<QProcess> process_;
};
