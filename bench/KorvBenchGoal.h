#pragma once

#include <cstdio>

namespace KorvBench {

// Prints a ratio's goal after the ratio, saying whether the run met it: "  [<= 1.5 met]" or
// "  [<= 1.5 MISSED]", the goal with the digits it has ("1.01").
inline void printGoal(double ratio, double goal)
{
    std::printf("  [<= %g %s]", goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace KorvBench
