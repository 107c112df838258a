/*
 * Holds watched pointers to timers and passes them the core's clock, clearing entries during a
 * pass and erasing them only when no pass is running.
 */
#include "KorvTimerManager.h"

#include "KorvCore.h"
#include "KorvCoreServices.h"
#include "KorvTimer.h"

#include <algorithm>

namespace Korvid {

void TimerManager::addTimer(Timer* timer)
{
    if (timer)
        timers.emplace_back(timer);
}

void TimerManager::removeTimer(Timer* timer)
{
    if (!timer)
        return;
    for (Watched<Timer>& entry : timers) {
        if (entry == timer)
            entry.reset();
    }
    if (!updating)
        dropEnded();
}

void TimerManager::dropEnded()
{
    timers.erase(std::remove(timers.begin(), timers.end(), nullptr), timers.end());
}

void TimerManager::Update()
{
    Core* core = CoreServices::getInstance()->getCore();
    if (core)
        updateTimers(core->getTicks());
}

void TimerManager::updateTimers(uint32_t ticks)
{
    const Watched<TimerManager> alive(this);
    ++updating;
    // Goes by index, since a handler may add timers and so move the vector's storage.
    for (size_t i = 0; i < timers.size(); ++i) {
        if (Timer* timer = timers[i])
            timer->Update(ticks);
        // A handler may have deleted the manager, so not even `updating` may be touched.
        if (!alive)
            return;
    }
    if (--updating == 0)
        dropEnded();
}

} // namespace Korvid
