#pragma once

namespace Korvid {

// The process-wide random generator: every part of the engine that draws random
// numbers uses it, so a seed reproduces a whole run. Values lie in 0..KORV_RAND_MAX.
constexpr int KORV_RAND_MAX = 32767;

void seedRandom(unsigned int seed);
int randomInt();
// The next value as a share of KORV_RAND_MAX: 0 to 1, both included.
double randomFraction();

} // namespace Korvid
