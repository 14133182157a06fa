#pragma once

#include "platform/fake/fakeplatform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"

#include <QTemporaryDir>

// The fakes, the program-wide values and a program folder of its own, fresh for each test.
struct TestBed {
    // The program folder lies inside a folder of its own, so that what a test puts beside it ("../") is
    // the test's alone, whatever else runs at the same time.
    QTemporaryDir parent;
    QTemporaryDir dir{parent.filePath(QStringLiteral("ilvane-XXXXXX"))};
    FakePlatform fake;
    AppState state;
    // The fake services; another settings store (the INI store with its autostart file) may replace the
    // fake's.
    Platform platform;
    AppContext context{platform, state};

    explicit TestBed(SettingsStore* settings = nullptr)
        : platform{fake.clock,  fake.wallClockWatch, settings ? *settings : fake.settings,
                   fake.system, fake.desktop,        fake.dialogs,
                   fake.files,  fake.power} {}
    TestBed(const TestBed&) = delete;
    TestBed& operator=(const TestBed&) = delete;

    // The program's folder, without "/" at the end, as the start-up receives it.
    QString folder() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }
    ProfileFile profile(const QString& name) { return ProfileFile(fake.files, file(name)); }
};
