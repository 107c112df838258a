#pragma once

#include <deque>
#include <functional>

namespace Korvid {

// The calls during which a physics library forbids changes to its world (its step, its contact
// reports, its destruction of a body), and the changes asked for meanwhile by the code they
// reach (contact listeners): each change waits until the outermost busy call has ended, then
// the changes run in the order they were asked for. A change may ask for more; they run after.
class WorldBusy {
public:
    WorldBusy() = default;
    WorldBusy(const WorldBusy&) = delete;
    WorldBusy& operator=(const WorldBusy&) = delete;

    // Runs the operation with the world busy; once no busy call is left, the waiting changes.
    template <typename Operation>
    void run(Operation&& operation)
    {
        ++depth;
        operation();
        --depth;
        if (depth == 0 && !draining)
            runWaiting();
    }

    // Runs the change now, or once the world is free.
    void whenFree(std::function<void()> change);

    // Whether the library forbids changes now.
    bool isBusy() const { return depth > 0; }

private:
    void runWaiting();

    int depth = 0;
    bool draining = false;
    std::deque<std::function<void()>> waiting;
};

} // namespace Korvid
