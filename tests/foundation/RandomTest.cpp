/*
 * Checks that the seeded integer generator stays in its range, comes near both ends of it, and
 * repeats its sequence when given the same seed.
 */
#include "KorvRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Korvid;

TEST(Random, StaysWithinRangeAndCoversIt)
{
    seedRandom(7);
    // Each starts at the opposite end of the range, so the draws can only pull them apart.
    int lowest = KORV_RAND_MAX, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        int value = randomInt();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, KORV_RAND_MAX);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_LT(lowest, 100);
    EXPECT_GT(highest, KORV_RAND_MAX - 100);
}

TEST(Random, SameSeedGivesSameSequence)
{
    seedRandom(42);
    std::vector<int> first;
    for (int i = 0; i < 10; ++i)
        first.push_back(randomInt());
    seedRandom(42);
    for (int value : first)
        EXPECT_EQ(value, randomInt());
}
