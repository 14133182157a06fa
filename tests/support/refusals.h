#pragma once

#include "platform/refusable.h"

#include <QString>

// The reason an operation was refused, or "(fait)" when it was done: a comparison with the expected
// reason then fails with both texts shown instead of stopping the test.
template <class T> QString reasonOf(const Refusable<T>& outcome) {
    return outcome.refused() ? outcome.reason() : QStringLiteral("(fait)");
}
