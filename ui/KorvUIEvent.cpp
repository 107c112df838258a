/*
 * Tags widget events with the type name that listeners compare against.
 */
#include "KorvUIEvent.h"

namespace Korvid {

UIEvent::UIEvent()
{
    eventType = "UIEvent";
}

UIEvent::~UIEvent() = default;

} // namespace Korvid
