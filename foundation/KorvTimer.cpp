/*
 * Keeps a start value `last` and compares each new clock value with it, either sending a trigger
 * event or letting hasElapsed() poll the same span.
 */
#include "KorvTimer.h"

#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvTimerManager.h"

namespace Korvid {

Timer::Timer(bool triggerMode, int interval)
    : interval(interval)
    , triggerMode(triggerMode)
{
    CoreServices::getInstance()->getTimerManager()->addTimer(this);
}

Timer::~Timer()
{
    CoreServices::getInstance()->getTimerManager()->removeTimer(this);
}

void Timer::Update(uint32_t ticks)
{
    if (last == 0) {
        last = ticks;
        return;
    }
    this->ticks = ticks;
    // Unsigned subtraction keeps the span right when the clock wraps past its maximum.
    elapsed = ticks - last;
    if (!paused && triggerMode && exceedsInterval(elapsed)) {
        // Set before the dispatch, because a handler may delete this timer and nothing may touch
        // it afterwards.
        last = ticks;
        dispatchEvent(new Event(), EVENT_TRIGGER);
    }
}

void Timer::Pause(bool paused)
{
    last = ticks;
    elapsed = 0;
    this->paused = paused;
}

void Timer::Reset()
{
    ticks = 0;
    last = 0;
    elapsed = 0;
}

bool Timer::hasElapsed()
{
    // Until an update after the start has set ticks, nothing has been measured.
    if (ticks == 0 || !exceedsInterval(ticks - last))
        return false;
    last = ticks;
    return true;
}

} // namespace Korvid
