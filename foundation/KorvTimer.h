#pragma once

#include "KorvEventDispatcher.h"

#include <cstdint>

namespace Korvid {

// Measures whole milliseconds against the core's clock. In trigger mode it sends
// a plain event with EVENT_TRIGGER each time more than its interval has passed
// since the last trigger. Every timer is updated once per frame by the hub's
// timer manager, which it joins on construction and leaves on destruction.
class Timer : public EventDispatcher {
public:
    Timer(bool triggerMode, int interval);
    ~Timer() override;

    // Advances the timer to the clock value; the first update after construction
    // or Reset only starts it.
    void Update(uint32_t ticks);

    // Restarts the measurement from the latest update's clock value.
    void Pause(bool paused);
    bool isPaused() const { return paused; }
    void Reset();

    uint32_t getTicks() const { return ticks; }
    // Milliseconds from the last trigger (or start) to the latest update, in seconds.
    double getElapsedf() const { return elapsed / 1000.0; }
    void setTimerInterval(int interval) { this->interval = interval; }

    // Polling without events: true, and a new measurement starts, once more than
    // the interval has passed since the last trigger (or the start: the first update).
    bool hasElapsed();

private:
    // A negative interval, taken as unsigned, is never exceeded.
    bool exceedsInterval(uint32_t span) const { return span > static_cast<uint32_t>(interval); }

    uint32_t elapsed = 0;
    bool paused = false;
    int interval;
    bool triggerMode;
    // Clock value of the last trigger; 0 while the timer is not started.
    uint32_t last = 0;
    uint32_t ticks = 0;
};

} // namespace Korvid
