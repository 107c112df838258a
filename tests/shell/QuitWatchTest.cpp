// The quit watch's deadline on a busy machine: what the main thread waits for a CPU does not
// count, so a main thread that has a CPU only now and then still quits by the normal way out.
#include "KorvStarvedCpu.h"
#include "quit_request.h"
#include "quit_watch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>

namespace {

// The CPU time the main thread needs after the request: with a tenth of a CPU (StarvedCpu), it
// takes twice the deadline.
constexpr double kWorkAfterTheRequest = 0.3;

double cpuSeconds()
{
    timespec time;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// A quit request, then the way out with a tenth of a CPU; exits with status 0 once the watch has
// ended, unless the watch ended the process first.
void quitWithATenthOfACpu()
{
    {
        QuitWatch watch;
        const KorvTest::StarvedCpu cpu({gettid()});
        request_quit();
        for (const double started = cpuSeconds(); cpuSeconds() < started + kWorkAfterTheRequest;) {}
    }
    _exit(0);
}

TEST(QuitWatch, TimeTheMainThreadWaitsForACpuDoesNotCountTowardsTheDeadline)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWithATenthOfACpu(), testing::ExitedWithCode(0), "");
}

} // namespace
