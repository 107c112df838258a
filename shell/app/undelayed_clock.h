#pragma once

#include <sys/types.h>

#include <cstdint>

// The time of one thread as a busy machine does not stretch it: what the thread ran, and the
// time it waited for anything but a CPU (a file, the display, a child process); the time it
// waited for a CPU while it could run does not count. Each reading looks at the thread in
// /proc: of the time since the reading before, what the thread did not run counts when it is
// found asleep and not when it is found runnable, so the clock is read often (every few tens of
// milliseconds). Where the kernel does not say (or the thread has ended), the time counts in
// full. Made on any thread, read on one.
class UndelayedClock {
public:
    // The clock of a thread of this process or another, by its id (gettid).
    explicit UndelayedClock(pid_t thread);

    // Nanoseconds since the clock was made.
    std::int64_t now();

private:
    struct Look {
        std::int64_t steady = 0;
        // The thread's CPU time, and whether it could run; known false where /proc did not say.
        std::int64_t ran = 0;
        bool runnable = false;
        bool known = false;
    };

    Look look() const;

    char statePath[40];
    char timesPath[48];
    Look last;
    std::int64_t counted = 0;
};
