#pragma once

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/filesystem.h"
#include "platform/platform.h"
#include "platform/poweractions.h"
#include "platform/settingsstore.h"
#include "platform/systeminfo.h"
#include "platform/wallclockwatch.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <deque>
#include <functional>

// Test doubles of the platform services.

// A clock that stands still until a test sets or advances it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2004, 12, 25), QTime(8, 0)))
        : now_(std::move(start)) {}
    QDateTime now() const override { return now_; }
    // The wall clock less the time the steady clock missed: set() and advanceMs() move both alike.
    qint64 steadyMs() const override { return now_.toMSecsSinceEpoch() - steadyLag; }
    void set(const QDateTime& now) { now_ = now; }
    void advanceMs(qint64 ms) { now_ = now_.addMSecs(ms); }

    // How far the steady clock is behind the wall clock: grows by the time the machine sleeps, and by a
    // jump of the wall clock ahead.
    qint64 steadyLag = 0;

private:
    QDateTime now_;
};

// A watch of the wall clock that hears of a jump only when the test makes one, after setting the fake clock.
class FakeWallClockWatch final : public WallClockWatch {
public:
    void jump() { emit jumped(); }
};

// Settings in memory, with the store's rules: names without regard to case, writes that can be refused.
class FakeSettingsStore final : public SettingsStore {
public:
    std::optional<QString> read(const QString& path) const override;
    bool write(const QString& path, const QString& value) override;
    bool remove(const QString& path) override;

    // Paths whose writes and deletions are refused, as a user's machine-wide values are.
    void refuseWritesUnder(const QString& prefix) { refused_.append(prefix.toCaseFolded()); }
    QStringList writes; // "path=value" in order, also the refused ones
    QMap<QString, QString> values() const { return values_; }

private:
    bool refused(const QString& path) const;
    QMap<QString, QString> values_; // by case-folded path
    QStringList refused_;
};

class FakeSystemInfo final : public SystemInfo {
public:
    QString userName() const override { return user; }
    QString osFamily() const override { return family; }
    QString user = QStringLiteral("Marie");
    QString family;
};

// Records what the program asks of the desktop; starting a command can be made to fail, or to really run.
class FakeDesktop final : public Desktop {
public:
    void openDocument(const QString& target) override { opened.append(target); }
    Done runCommandLine(const QString& commandLine, WindowMode mode) override;
    void beep() override { ++beeps; }
    void prepareBeep() override { ++beepsPrepared; }

    QStringList opened;
    QStringList commands;
    QList<WindowMode> modes;
    int beeps = 0;
    int beepsPrepared = 0;
    // The answer of runCommandLine; by default every command "starts".
    std::function<Done(const QString&)> runner;
};

// Answers boxes from a queue that the test fills; records every box it was asked to show.
class FakeDialogs final : public Dialogs {
public:
    Answer messageBox(const Message& message) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> openFileName(const QString& title, const QString& folder,
                                        const QString& filter) override;
    std::optional<QString> saveFileName(const QString& title, const QString& suggestedPath,
                                        const QString& filter, const QString& suffix) override;

    std::deque<Answer> answers;                   // next answers; empty: the default answer
    std::deque<std::optional<QString>> inputs;    // next input box answers; empty: cancelled
    QList<Message> messages;                      // boxes shown
    QStringList prompts;                          // input boxes shown, "title|prompt"
    std::deque<std::optional<QString>> fileNames; // next file dialog answers; empty: cancelled
    QStringList fileQuestions; // file dialogs shown, "open|title|folder|filter" or "save|title|path|filter"
    std::function<void(const Message&)> onMessage; // runs while the box would be on screen
};

// The real file operations, with a failure injected at one step of an atomic write.
class FailingFileSystem final : public LinuxFileSystem {
public:
    std::optional<WriteStep> failAt;
    int errorNumber = 28;       // ENOSPC
    int remainingSuccesses = 0; // atomic writes that succeed before the failure

protected:
    int injectedFailure(WriteStep step) const override;
};

class FakePowerActions final : public PowerActions {
public:
    Done powerOff() override { return record(QStringLiteral("PowerOff")); }
    Done reboot() override { return record(QStringLiteral("Reboot")); }
    Done suspend() override { return record(QStringLiteral("Suspend")); }
    Done logOff() override { return record(QStringLiteral("LogOff")); }
    QStringList calls;
    std::optional<QString> failure; // the system's reason for refusing every request; none: accepted

private:
    Done record(const QString& call) {
        calls.append(call);
        if (failure)
            return Refusal{*failure};
        return {};
    }
};

// Every fake, with the Platform that hands them out.
struct FakePlatform {
    FakeClock clock;
    FakeWallClockWatch wallClockWatch;
    FakeSettingsStore settings;
    FakeSystemInfo system;
    FakeDesktop desktop;
    FakeDialogs dialogs;
    FailingFileSystem files;
    FakePowerActions power;
    Platform platform{clock, wallClockWatch, settings, system, desktop, dialogs, files, power};
};
