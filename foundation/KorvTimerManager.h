#pragma once

#include "KorvObjectLife.h"
#include "KorvWatched.h"

#include <cstdint>
#include <vector>

namespace Korvid {

class Timer;

// Updates every live timer once per frame with the core's clock. Timers add and
// remove themselves; the manager does not own them.
class TimerManager : public ObjectLife {
public:
    TimerManager() = default;
    virtual ~TimerManager() = default;

    void addTimer(Timer* timer);
    // Removes every entry of the timer.
    void removeTimer(Timer* timer);

    // Reads the hub's core clock once and updates every timer with it. Does
    // nothing while the hub has no core.
    void Update();
    // Updates every timer, in creation order, with the clock value; timers added
    // meanwhile are updated too. The handlers of a timer's trigger may delete any
    // timer, this one included, or the manager: no other timer is skipped.
    void updateTimers(uint32_t ticks);

private:
    void dropEnded();

    // Watched: a script may delete a timer it added to a manager of its own.
    std::vector<Watched<Timer>> timers;
    // Update passes running: entries are only cleared meanwhile, and dropped after.
    int updating = 0;
};

} // namespace Korvid
