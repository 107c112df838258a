#pragma once

#include <cstdint>

// What a load has cost the thread that makes its table, on that thread's processor clock, measured
// as the table is made. A load may cost ALLOWANCE, and LINEAR_MULTIPLE times what its linear work
// cost (reading its file and parsing its text, which grow with its size and nothing else): a large
// file of ordinary names is never stopped, however slow or busy the machine, and a small file whose
// names make the interpreter walk long hash chains holds the game little longer than ALLOWANCE.
// Once half of what the load may cost is spent it asks for one full collection, which takes the
// strings the game dropped out of those chains. The clock is read every few pieces of the table,
// at each piece once pieces grow costly.
class LoadMeter {
public:
    static constexpr std::int64_t ALLOWANCE = 2'000'000'000;
    static constexpr std::int64_t LINEAR_MULTIPLE = 10;

    enum class Verdict { goOn, collect, stop };

    // The load begins.
    LoadMeter();
    // Its linear work ends: what it cost is allowed again LINEAR_MULTIPLE times.
    void linearWorkDone();
    // A piece of the table is made: the load goes on, collects first, or stops here.
    Verdict piece();

    bool stopped() const { return hasStopped; }
    // What the load may cost, in seconds.
    double allowedSeconds() const;

    // Lowers (or restores) the ALLOWANCE and the LINEAR_MULTIPLE of the loads that begin after it:
    // for tests, which make loads that would take the interpreter far longer than either allows.
    static void setAllowance(std::int64_t nanoseconds, std::int64_t linearMultiple);

private:
    Verdict look();

    std::int64_t begun;
    std::int64_t allowed;
    std::int64_t linearMultiple;
    std::int64_t lookedAt;
    int stride = kFirstStride;
    int untilLook = kFirstStride;
    bool collected = false;
    bool hasStopped = false;

    // Pieces between two looks at the clock: at first, and at most.
    static constexpr int kFirstStride = 16;
    static constexpr int kLongestStride = 64;
    // Looks further apart than this come closer.
    static constexpr std::int64_t kLookInterval = 1'000'000;
};
