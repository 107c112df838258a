/*
 * Runs a change at once or queues it; the draining loop also picks up changes added meanwhile.
 */
#include "KorvWorldBusy.h"

namespace Korvid {

void WorldBusy::whenFree(std::function<void()> change)
{
    if (depth > 0)
        waiting.push_back(std::move(change));
    else
        change();
}

void WorldBusy::runWaiting()
{
    draining = true;
    while (!waiting.empty()) {
        // Popped before the call, as the change may itself queue another.
        std::function<void()> next = std::move(waiting.front());
        waiting.pop_front();
        next();
    }
    draining = false;
}

} // namespace Korvid
