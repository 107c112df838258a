#pragma once

#include <sys/types.h>

#include <vector>

namespace KorvTest {

// One CPU kept busy by a process of its own, which the given threads share at a lower priority:
// they get about a tenth of it, as on a machine with ten times more work than CPUs. The threads
// (and the threads they make) stay on that CPU; the busy process ends with this object.
class StarvedCpu {
public:
    explicit StarvedCpu(const std::vector<pid_t>& threads);
    ~StarvedCpu();
    StarvedCpu(const StarvedCpu&) = delete;
    StarvedCpu& operator=(const StarvedCpu&) = delete;

private:
    pid_t busyProcess = -1;
};

} // namespace KorvTest
