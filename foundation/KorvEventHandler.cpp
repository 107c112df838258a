/*
 * Ties a handler's registrations to its own lifetime: construction starts the end watch, and the
 * announced end takes its entries out of its dispatchers.
 */
#include "KorvEventHandler.h"

#include "KorvEventDispatcher.h"
#include "KorvObjectLife.h"

#include <utility>

namespace Korvid {

EventHandler::EventHandler()
{
    endWatch.watch(this);
}

// Registrations stay with the handler they were made for.
EventHandler::EventHandler(const EventHandler&)
    : ObjectLife()
{
    endWatch.watch(this);
}

EventHandler& EventHandler::operator=(const EventHandler&)
{
    return *this;
}

EventHandler::~EventHandler()
{
    announceEnd();
    EventHandler::leaveHoldersAtEnd();
}

void EventHandler::leaveHoldersAtEnd()
{
    // The member list is emptied before the walk, so a second call finds nothing.
    for (EventDispatcher* dispatcher : std::exchange(dispatchers, {}))
        dispatcher->dropEntriesOf(this);
}

void EventHandler::registrationChanged(bool) {}

void EventHandler::handleEvent(Event*) {}

} // namespace Korvid
