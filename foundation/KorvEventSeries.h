#pragma once

#include "KorvEvent.h"
#include "KorvEventDispatcher.h"
#include "KorvWatched.h"

namespace Korvid {

// Sends one event object again and again from one dispatcher, as a report of many points does
// (a physics step's contacts): each delivery is the dispatcher's own, but the dispatcher and the
// event are watched once for the whole series instead of once per delivery. The caller keeps the
// event; once a handler deleted either, the series sends nothing more.
class EventSeries {
public:
    EventSeries(EventDispatcher* dispatcher, Event* event, int eventCode);

    // Delivers the event as it now stands; false once the dispatcher or the event went. Inline:
    // a report runs it for every point.
    bool deliver()
    {
        if (!dispatcher || !event)
            return false;
        event->address(dispatcher, eventCode);
        if (dispatcher->startsDelivery(eventCode))
            dispatcher->deliver(event, eventCode, dispatcher, event);
        return dispatcher && event;
    }

private:
    Watched<EventDispatcher> dispatcher;
    Watched<Event> event;
    int eventCode;
};

} // namespace Korvid
