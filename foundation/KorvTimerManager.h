#pragma once

#include "KorvBase.h"

#include <cstdint>
#include <vector>

namespace Korvid {

class Timer;

// Updates every live timer once per frame with the core's clock. Timers add and
// remove themselves; the manager does not own them.
class TimerManager : public KorvBase {
public:
    TimerManager() = default;
    virtual ~TimerManager() = default;

    void addTimer(Timer* timer);
    // Removes every entry of the timer.
    void removeTimer(Timer* timer);

    // Reads the hub's core clock once and updates every timer with it. Does
    // nothing while the hub has no core.
    void Update();
    // Updates every timer, in creation order, with the clock value. A timer
    // destroyed by another timer's handler may make the one after it wait a frame.
    void updateTimers(uint32_t ticks);

private:
    std::vector<Timer*> timers;
};

} // namespace Korvid
