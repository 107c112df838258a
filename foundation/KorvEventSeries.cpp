/*
 * Stores the watched sender and event that each delivery reuses.
 */
#include "KorvEventSeries.h"

namespace Korvid {

EventSeries::EventSeries(EventDispatcher* dispatcher, Event* event, int eventCode)
    : dispatcher(dispatcher)
    , event(event)
    , eventCode(eventCode)
{
}

} // namespace Korvid
