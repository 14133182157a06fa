/*
 * Turns a failure into the number of seconds to wait before trying again.
 */
#include "sync/retrydelay.h"

#include <algorithm>

namespace RetryDelay {

int secondsBeforeRetry(const DavError& error, int failuresInARow) {
    if (!error.mayRetryLater())
        return -1;
    if (error.retryAfterSeconds >= 0)
        return std::max(error.retryAfterSeconds, 1);
    int seconds = kFirstSeconds;
    // Third failure in a row: 60, 120, then 240 seconds; doubling stops at the cap, so large
    // counts cannot overflow.
    for (int i = 1; i < failuresInARow && seconds < kLongestSeconds; ++i)
        seconds *= 2;
    return std::min(seconds, kLongestSeconds);
}

} // namespace RetryDelay
