/*
 * Gives a plain event its own type name on construction.
 */
#include "KorvScreenEvent.h"

namespace Korvid {

ScreenEvent::ScreenEvent()
{
    eventType = "ScreenEvent";
}

ScreenEvent::~ScreenEvent() = default;

} // namespace Korvid
