#include "undelayed_clock.h"

#include "quit_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The file's first bytes as text; false when it cannot be read.
bool readStart(const char* path, char* text, std::size_t size)
{
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const ssize_t length = read(descriptor, text, size - 1);
    close(descriptor);
    if (length <= 0)
        return false;
    text[length] = '\0';
    return true;
}

} // namespace

UndelayedClock::UndelayedClock(pid_t thread)
{
    std::snprintf(statePath, sizeof statePath, "/proc/%ld/stat", static_cast<long>(thread));
    std::snprintf(timesPath, sizeof timesPath, "/proc/%ld/schedstat", static_cast<long>(thread));
    last = look();
}

std::int64_t UndelayedClock::now()
{
    const Look current = look();
    const std::int64_t passed = current.steady - last.steady;
    if (current.known && last.known && current.runnable)
        counted += std::clamp<std::int64_t>(current.ran - last.ran, 0, passed);
    else
        counted += passed;
    last = current;
    return counted;
}

UndelayedClock::Look UndelayedClock::look() const
{
    Look seen;
    seen.steady = steady_now();
    // "<id> (<name>) <state> ...", the name in parentheses of its own; the nanoseconds run first.
    char state[512];
    char times[96];
    if (!readStart(statePath, state, sizeof state) || !readStart(timesPath, times, sizeof times))
        return seen;
    const char* nameEnd = std::strrchr(state, ')');
    if (!nameEnd || nameEnd[1] != ' ' || !nameEnd[2])
        return seen;
    char* end = nullptr;
    seen.ran = std::strtoll(times, &end, 10);
    seen.runnable = nameEnd[2] == 'R';
    seen.known = end != times;
    return seen;
}
