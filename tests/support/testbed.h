#pragma once

#include "platform/fake/fakeplatform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"

#include <QTemporaryDir>

// The fakes, the program-wide values and a program folder of its own, fresh for each test.
struct TestBed {
    QTemporaryDir dir;
    FakePlatform fake;
    AppState state;
    AppContext context{fake.platform, state};

    // The program's folder, without "/" at the end, as the start-up receives it.
    QString folder() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }
    ProfileFile profile(const QString& name) { return ProfileFile(fake.files, file(name)); }
};
