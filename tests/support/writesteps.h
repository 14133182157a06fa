#pragma once

#include "platform/filesystem.h"

#include <QTest>

Q_DECLARE_METATYPE(LinuxFileSystem::WriteStep)

// A data table with one row per step of an atomic write, in the column "step".
inline void addWriteStepRows() {
    using Step = LinuxFileSystem::WriteStep;
    QTest::addColumn<Step>("step");
    QTest::newRow("create") << Step::CreateTemporary;
    QTest::newRow("write") << Step::Write;
    QTest::newRow("flush") << Step::Flush;
    QTest::newRow("close") << Step::Close;
    QTest::newRow("replace") << Step::Replace;
}
