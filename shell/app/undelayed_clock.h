#pragma once

#include <sys/types.h>

#include <cstdint>

// The time of one thread as a busy machine does not stretch it: the monotonic clock's time less the
// time the thread waited for a CPU while it could run (its run delay, which the kernel counts in
// /proc), so what the thread ran and what it waited for anything else (a file, the display, a child
// process) count in full. Nothing is sampled: any two readings, on any clock of the thread, measure
// what lies between them; only a wait for a CPU still under way counts until the thread runs again.
// Where the kernel does not say (the thread has ended), the time counts in full from the last
// reading on.
class UndelayedClock {
public:
    // The clock of a thread of this process or another, by its id (gettid).
    explicit UndelayedClock(pid_t thread);
    // The calling thread's clock.
    UndelayedClock();

    // Nanoseconds on steady_now's clock less the thread's waits for a CPU so far.
    std::int64_t now();

private:
    char timesPath[48];
    std::int64_t delay = 0;
};
