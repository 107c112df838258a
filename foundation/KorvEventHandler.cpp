#include "KorvEventHandler.h"

#include "KorvEventDispatcher.h"
#include "KorvObjectLife.h"

#include <utility>

namespace Korvid {

EventHandler::EventHandler()
{
    watchLife(&endWatch.link);
}

// Registrations stay with the handler they were made for.
EventHandler::EventHandler(const EventHandler&)
    : ObjectLife()
{
    watchLife(&endWatch.link);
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

void EventHandler::ended(LifeLink* link)
{
    reinterpret_cast<EndWatch*>(link)->handler->leaveHoldersAtEnd();
}

void EventHandler::leaveHoldersAtEnd()
{
    for (EventDispatcher* dispatcher : std::exchange(dispatchers, {}))
        dispatcher->dropEntriesOf(this);
}

void EventHandler::registrationChanged(bool) {}

void EventHandler::handleEvent(Event*) {}

void EventHandler::secondaryHandler(Event*) {}

} // namespace Korvid
