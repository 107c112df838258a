/*
 * Builds events with send serial 0 and no sender yet.
 */
#include "KorvEvent.h"

#include "KorvObjectLife.h"

namespace Korvid {

Event::Event() = default;

Event::Event(int code)
    : eventCode(code)
{
}

Event::~Event() = default;

} // namespace Korvid
