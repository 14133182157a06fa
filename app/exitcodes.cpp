/*
 * Maps a refusal's cause to an exit code; only Temporary and Remote depend on the reach.
 */
#include "exitcodes.h"

namespace ExitCodes {

int of(Refusal::Cause cause, Reach reach) {
    const bool server = reach == Reach::CalendarServer;
    switch (cause) {
    case Refusal::Cause::Refused:
    case Refusal::Cause::Confirmation:
        return Refused;
    case Refusal::Cause::Busy:
    case Refusal::Cause::File:
        return NotNow;
    case Refusal::Cause::Temporary:
        return server ? Server : NotNow;
    case Refusal::Cause::Remote:
        return server ? Server : Refused;
    }
    // Reached only for a cause outside the enumerators.
    return Refused;
}

} // namespace ExitCodes
