#include "KorvEventSeries.h"

#include "KorvEvent.h"
#include "KorvEventDispatcher.h"

namespace Korvid {

EventSeries::EventSeries(EventDispatcher* dispatcher, Event* event, int eventCode)
    : dispatcher(dispatcher)
    , event(event)
    , eventCode(eventCode)
{
}

bool EventSeries::deliver()
{
    if (!dispatcher || !event)
        return false;
    if (dispatcher->opensDelivery(event, eventCode))
        dispatcher->deliver(event, eventCode, dispatcher, event);
    return dispatcher && event;
}

} // namespace Korvid
