#pragma once

#include "KorvBenchGoal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace KorvBench {

// One benchmark's median time over another's, and the goal the ratio must stay within.
struct Ratio {
    const char* measured;
    const char* reference;
    double goal;
};

// Which time of a run the ratios compare: the processor's, or the wall clock's where waiting
// (for the disk, say) is the cost.
enum class Clock { processor, wall };

// Reports the runs as the console does, keeping each benchmark's median time by its name, then
// prints the ratios with their goals.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(Clock clock)
        : clock(clock)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] =
                    clock == Clock::wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        }
    }

    // The ratios of the benchmarks that ran.
    void printRatios(const std::vector<Ratio>& ratios)
    {
        int measuredWidth = 0, referenceWidth = 0;
        for (const Ratio& ratio : ratios) {
            measuredWidth = std::max(measuredWidth, static_cast<int>(std::string(ratio.measured).size()));
            referenceWidth = std::max(referenceWidth, static_cast<int>(std::string(ratio.reference).size()));
        }
        std::printf("\nRatios of median %s times (goal in brackets, met or missed):",
            clock == Clock::wall ? "wall" : "processor");
        for (const Ratio& ratio : ratios) {
            if (!medians.count(ratio.measured) || !medians.count(ratio.reference))
                continue;
            const double measured = medians[ratio.measured] / medians[ratio.reference];
            std::printf(
                "\n  %-*s / %-*s = %5.3f", measuredWidth, ratio.measured, referenceWidth, ratio.reference, measured);
            printGoal(measured, ratio.goal);
        }
        std::printf("\n");
    }

private:
    Clock clock;
    std::map<std::string, double> medians;
};

} // namespace KorvBench
