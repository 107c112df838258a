#pragma once

#include <cstdint>

// What the interpreter's walks along its hash chains cost, in units of one byte that a compare of
// two strings reads, taken as 1/32 ns. Calibrated by the saved-table benchmark's
// BM_InterpreterChainWalk rows (bench/saved_tables.cpp), which time the interpreter pushing names
// made to share chains as a load pushes them, beside the units counted for it. On the 8-core
// machine the engine is built on, busy with other builds (load 9 to 15), a unit took 0.016 to
// 0.029 ns for 20,000 names of 40 bytes in one chain, 6,000 keys of 40 bytes, 6,000 names of 300
// bytes and 4,000 of 2,000 bytes, and 0.011 ns for 6,000 names of 2,000 bytes, whose 12 MB chain
// the cache held in part (under a heavier load, 16 MB chains took 0.2 ns a byte); reading back
// 100,000 paths whose hash reads one digit that changes took 3.4 s, 0.030 ns a unit. The
// allowance is so about two seconds of the interpreter's walking here, less on an idle machine.
namespace ChainCosts {

// A step along a chain of the table of strings: the next string, its length compared.
constexpr uint64_t STRING_STEP = 128;
// A byte that comparing strings of one length reads, while the strings of the chain fit the
// processor's cache, and once they do not.
constexpr uint64_t COMPARED_BYTE = 1;
constexpr uint64_t UNCACHED_BYTE = 4;
constexpr uint64_t CACHED_CHAIN_BYTES = uint64_t{8} << 20;
// A step along a chain of a table's nodes: the next node, its key compared.
constexpr uint64_t TABLE_STEP = 64;
// What one load may cost: about two seconds.
constexpr uint64_t ALLOWANCE = 64'000'000'000;

// The interpreter's size for `count` chains or nodes: the power of two at or above it.
constexpr uint64_t powerOfTwoAtLeast(uint64_t count)
{
    uint64_t power = 1;
    while (power < count)
        power *= 2;
    return power;
}

// Costs are kept at most this, so that no sum of two overflows.
constexpr uint64_t CEILING = 2 * ALLOWANCE;

// `steps` steps of `each`, at most the ceiling.
constexpr uint64_t stepsOf(uint64_t steps, uint64_t each)
{
    return each != 0 && steps > CEILING / each ? CEILING : steps * each;
}

// The sum of two costs, at most the ceiling.
constexpr uint64_t sumOf(uint64_t a, uint64_t b)
{
    return a + b > CEILING ? CEILING : a + b;
}

} // namespace ChainCosts
