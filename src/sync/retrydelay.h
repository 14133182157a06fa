#pragma once

#include "sync/daverror.h"

// How long to wait before the next attempt after failures in a row. A server that asked for a delay
// (Retry-After) gets it; one that did not answer is tried again after one minute, then two, four, … up
// to one hour. An error that waiting cannot cure gets no delay: the caller stops until the user acts.
namespace RetryDelay {

constexpr int kFirstSeconds = 60;
constexpr int kLongestSeconds = 60 * 60;

// -1 when trying again later cannot help. `failuresInARow` counts this one (1 for the first failure).
int secondsBeforeRetry(const DavError& error, int failuresInARow);

} // namespace RetryDelay
