#include "KorvWatchOnFirstEnd.h"

#include <utility>

namespace Korvid {

void WatchOnFirstEnd::tellWaiting()
{
    // All of them are told at once: holds made meanwhile wait for the next end.
    for (WatchOnFirstEnd* hold = std::exchange(waiting, nullptr); hold; hold = hold->outer)
        hold->watchNow();
}

} // namespace Korvid
