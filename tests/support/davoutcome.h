#pragma once

#include "sync/daverror.h"

#include <QTest>

#include <functional>
#include <optional>

// The answer of one asynchronous CalDAV operation, for a test to wait for: give `callback()` to the
// operation, then check `arrived()`, which fails when the answer came inside the call, never came, or
// came twice.
template <class T> struct DavOutcome {
    std::optional<DavResult<T>> result;
    int calls = 0;

    std::function<void(const DavResult<T>&)> callback() {
        return [this](const DavResult<T>& r) {
            result = r;
            ++calls;
        };
    }
    bool arrived(int timeoutMs = 30000) {
        if (calls != 0)
            return false;
        if (!QTest::qWaitFor([this] { return calls > 0; }, timeoutMs))
            return false;
        QTest::qWait(1); // a second answer would come now
        return calls == 1;
    }
    const T& value() const { return result->value; }
    const DavError& error() const { return result->error; }
};
