#include "KorvWatchOnFirstEnd.h"

namespace Korvid {

void WatchOnFirstEnd::tellHolds(const ObjectLife* ending)
{
    if (endsLookedFor > 0) {
        --endsLookedFor;
        for (WatchOnFirstEnd* hold = innermost; hold; hold = hold->outer) {
            if (!hold->told && hold->holds(ending))
                hold->watchNow();
        }
        return;
    }
    // The first end after those looked for passes every hold; a later one, the holds made since,
    // which lie inside the others.
    for (WatchOnFirstEnd* hold = innermost; hold && !hold->passed; hold = hold->outer) {
        hold->passed = true;
        hold->watchNow();
    }
}

} // namespace Korvid
