#pragma once

#include "KorvLogger.h"

namespace Korvid {

// Bounds a count a caller may ask for where the engine makes something of every unit (points,
// particles, segments, glyphs): above `cap` it is `cap`, with one log line naming `what`.
template <typename Count>
Count cappedCount(Count wanted, Count cap, const char* what)
{
    if (wanted <= cap)
        return wanted;
    Logger::log("%s: %lld asked for, %lld made\n", what, static_cast<long long>(wanted), static_cast<long long>(cap));
    return cap;
}

} // namespace Korvid
