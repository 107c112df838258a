/*
 * Subtracts a thread's CPU waiting time, as the kernel's schedstat text gives it, from the
 * monotonic clock; the constructors only build the path, and now() opens and parses it afresh at
 * each call.
 */
#include "undelayed_clock.h"

#include "quit_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The run delay in "<ran> <run delay> <time slices>", in nanoseconds; false when it cannot be read.
bool readRunDelay(const char* path, std::int64_t& delay)
{
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    char times[96];
    const ssize_t length = read(descriptor, times, sizeof times - 1);
    close(descriptor);
    if (length <= 0)
        return false;
    times[length] = '\0';
    char* ranEnd = nullptr;
    // Parsed only to find where the second number starts; without a second number, delayEnd stays
    // equal to ranEnd.
    std::strtoll(times, &ranEnd, 10);
    char* delayEnd = nullptr;
    const long long read = std::strtoll(ranEnd, &delayEnd, 10);
    if (delayEnd == ranEnd)
        return false;
    delay = read;
    return true;
}

} // namespace

UndelayedClock::UndelayedClock(pid_t thread)
{
    std::snprintf(timesPath, sizeof timesPath, "/proc/%ld/schedstat", static_cast<long>(thread));
}

UndelayedClock::UndelayedClock()
{
    std::snprintf(timesPath, sizeof timesPath, "/proc/thread-self/schedstat");
}

std::int64_t UndelayedClock::now()
{
    // A failed read leaves `delay` untouched, so the last known wait still applies.
    readRunDelay(timesPath, delay);
    return steady_now() - delay;
}
