/*
 * A linear congruential generator: each draw advances one shared state and returns its bits 16 to
 * 30; seed 1 gives 41 first.
 */
#include "KorvRandom.h"

namespace Korvid {

namespace {
unsigned int randomState = 1;
}

void seedRandom(unsigned int seed)
{
    randomState = seed;
}

int randomInt()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & KORV_RAND_MAX);
}

double randomFraction()
{
    return randomInt() / static_cast<double>(KORV_RAND_MAX);
}

} // namespace Korvid
