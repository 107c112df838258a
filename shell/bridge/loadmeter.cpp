/*
 * Budgets a load by its thread's processor time. The constructor fixes the base allowance, linear
 * work then raises it, and pieces count down to the next look at the clock. A look sets the next
 * stride and gives the verdict.
 */
#include "loadmeter.h"

#include <time.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<std::int64_t> allowance{LoadMeter::ALLOWANCE};
std::atomic<std::int64_t> multiple{LoadMeter::LINEAR_MULTIPLE};

// The processor time of the calling thread, in nanoseconds.
std::int64_t threadTime()
{
    timespec time;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

LoadMeter::LoadMeter()
    : begun(threadTime())
    , allowed(allowance.load(std::memory_order_relaxed))
    , linearMultiple(multiple.load(std::memory_order_relaxed))
    , lookedAt(begun)
{
}

void LoadMeter::linearWorkDone()
{
    lookedAt = threadTime();
    // begun stays put, so linear work also counts as cost: at multiple 10, 0.1 s of it adds 1 s.
    allowed += linearMultiple * (lookedAt - begun);
}

LoadMeter::Verdict LoadMeter::piece()
{
    if (hasStopped)
        return Verdict::stop;
    return --untilLook > 0 ? Verdict::goOn : look();
}

LoadMeter::Verdict LoadMeter::look()
{
    const std::int64_t now = threadTime();
    // Looks far apart halve the stride, down to 1; close ones double it, 16 to 32 to 64.
    stride = now - lookedAt > kLookInterval ? std::max(1, stride / 2) : std::min(kLongestStride, stride * 2);
    untilLook = stride;
    lookedAt = now;
    const std::int64_t cost = now - begun;
    if (cost > allowed) {
        hasStopped = true;
        return Verdict::stop;
    }
    // Asked for once: with 2 s allowed, at the first look past 1 s.
    if (!collected && 2 * cost > allowed) {
        collected = true;
        return Verdict::collect;
    }
    return Verdict::goOn;
}

double LoadMeter::allowedSeconds() const
{
    return static_cast<double>(allowed) / 1e9;
}

void LoadMeter::setAllowance(std::int64_t nanoseconds, std::int64_t linearMultiple)
{
    allowance.store(nanoseconds, std::memory_order_relaxed);
    multiple.store(linearMultiple, std::memory_order_relaxed);
}
