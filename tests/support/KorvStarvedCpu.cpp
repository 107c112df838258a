/*
 * Forks busy loops pinned to one CPU, then moves the given threads onto that CPU at a lower
 * priority. The destructor kills and reaps the loops, but does not restore the threads' affinity
 * or priority.
 */
#include "KorvStarvedCpu.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>

namespace {

constexpr int kLowestPriority = 19;

} // namespace

namespace KorvTest {

StarvedCpu::StarvedCpu(const std::vector<pid_t>& threads)
    : StarvedCpu(threads, Crowd())
{
}

StarvedCpu::StarvedCpu(const std::vector<pid_t>& threads, Crowd crowd)
{
    cpu_set_t one;
    EXPECT_EQ(sched_getaffinity(0, sizeof one, &one), 0);
    int cpu = 0;
    // The set first holds the CPUs this thread may use; the lowest of them is picked, and the set
    // is then reused to hold that one alone.
    while (cpu < CPU_SETSIZE - 1 && !CPU_ISSET(cpu, &one))
        ++cpu;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // A niceness of 0 becomes 10 by default; 12 would give 22 and is held at 19.
    const int niceness = std::min(getpriority(PRIO_PROCESS, 0) + crowd.nicenessBelow, kLowestPriority);
    for (int i = 0; i < crowd.busyProcesses; ++i) {
        const pid_t busy = fork();
        EXPECT_GE(busy, 0);
        if (busy == 0) {
            // Without this the endless loop would outlive a test that dies before the destructor
            // runs.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            sched_setaffinity(0, sizeof one, &one);
            for (volatile unsigned long turns = 0;; turns = turns + 1) {}
        }
        busyProcesses.push_back(busy);
    }
    // Done after the forks, since a child inherits its parent's niceness and the calling thread
    // may be in the list.
    for (const pid_t thread : threads) {
        EXPECT_EQ(sched_setaffinity(thread, sizeof one, &one), 0) << "thread " << thread;
        EXPECT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(thread), niceness), 0) << "thread " << thread;
    }
}

StarvedCpu::~StarvedCpu()
{
    for (const pid_t busy : busyProcesses) {
        // A failed fork is stored as -1, and kill(-1) would signal every process this one may
        // signal.
        if (busy <= 0)
            continue;
        kill(busy, SIGKILL);
        waitpid(busy, nullptr, 0);
    }
}

} // namespace KorvTest
