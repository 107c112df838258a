#include "KorvTimerManager.h"

#include "KorvCore.h"
#include "KorvCoreServices.h"
#include "KorvTimer.h"

#include <algorithm>

namespace Korvid {

void TimerManager::addTimer(Timer* timer)
{
    timers.push_back(timer);
}

void TimerManager::removeTimer(Timer* timer)
{
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

void TimerManager::Update()
{
    Core* core = CoreServices::getInstance()->getCore();
    if (core)
        updateTimers(core->getTicks());
}

void TimerManager::updateTimers(uint32_t ticks)
{
    for (size_t i = 0; i < timers.size(); ++i)
        timers[i]->Update(ticks);
}

} // namespace Korvid
