#pragma once

#include <sys/types.h>

#include <vector>

namespace KorvTest {

// One CPU kept busy by processes of their own, which the given threads share, by default at a
// lower priority: they get about a tenth of it, as on a machine with ten times more work than CPUs.
// The threads (and the threads they make) stay on that CPU; the busy processes end with this object.
class StarvedCpu {
public:
    struct Crowd {
        int busyProcesses = 1;
        // How much lower the threads' priority is than the busy processes'.
        int nicenessBelow = 10;
    };

    explicit StarvedCpu(const std::vector<pid_t>& threads);
    StarvedCpu(const std::vector<pid_t>& threads, Crowd crowd);
    ~StarvedCpu();
    StarvedCpu(const StarvedCpu&) = delete;
    StarvedCpu& operator=(const StarvedCpu&) = delete;

private:
    std::vector<pid_t> busyProcesses;
};

} // namespace KorvTest
