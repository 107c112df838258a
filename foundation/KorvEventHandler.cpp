#include "KorvEventHandler.h"

#include "KorvEventDispatcher.h"
#include "KorvObjectLife.h"

#include <utility>

namespace Korvid {

// Registrations stay with the handler they were made for.
EventHandler::EventHandler(const EventHandler&)
    : ObjectLife()
{
}

EventHandler& EventHandler::operator=(const EventHandler&)
{
    return *this;
}

EventHandler::~EventHandler()
{
    announceEnd();
    for (EventDispatcher* dispatcher : std::exchange(dispatchers, {}))
        dispatcher->dropEntriesOf(this);
}

void EventHandler::handleEvent(Event*) {}

void EventHandler::secondaryHandler(Event*) {}

} // namespace Korvid
