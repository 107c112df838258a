#include "KorvEventDispatcher.h"

#include "KorvEvent.h"

#include <algorithm>

namespace Korvid {

EventDispatcher::~EventDispatcher()
{
    if (listeners.empty())
        return;
    Event notice;
    __dispatchEvent(&notice, EVENT_DISPATCHER_DESTROYED);
}

void EventDispatcher::addEventListener(EventHandler* handler, int eventCode)
{
    if (handler)
        listeners.push_back({handler, eventCode});
}

template <typename Match>
void EventDispatcher::removeListenersWhere(Match match)
{
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(), match), listeners.end());
}

void EventDispatcher::removeEventListener(EventHandler* handler, int eventCode)
{
    removeListenersWhere(
        [=](const EventListenerEntry& entry) { return entry.handler == handler && entry.eventCode == eventCode; });
}

void EventDispatcher::removeAllHandlersForListener(EventHandler* handler)
{
    removeListenersWhere([=](const EventListenerEntry& entry) { return entry.handler == handler; });
}

void EventDispatcher::removeAllHandlers()
{
    listeners.clear();
}

bool EventDispatcher::isListening(const EventHandler* handler, std::size_t likelyPosition) const
{
    if (likelyPosition < listeners.size() && listeners[likelyPosition].handler == handler)
        return true;
    return std::any_of(
        listeners.begin(), listeners.end(), [=](const EventListenerEntry& entry) { return entry.handler == handler; });
}

void EventDispatcher::dispatchEvent(Event* event, int eventCode)
{
    __dispatchEvent(event, eventCode);
    delete event;
}

void EventDispatcher::dispatchEventNoDelete(Event* event, int eventCode)
{
    __dispatchEvent(event, eventCode);
}

void EventDispatcher::__dispatchEvent(Event* event, int eventCode)
{
    event->setDispatcher(this);
    event->setEventCode(eventCode);
    // By position, never by iterator or reference: handlers may add and remove
    // entries, which moves them and may reallocate the list.
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        if (listeners[i].eventCode != eventCode)
            continue;
        EventHandler* handler = listeners[i].handler;
        handler->handleEvent(event);
        // A handler that has left the list may already be destroyed.
        if (isListening(handler, i))
            handler->secondaryHandler(event);
    }
}

} // namespace Korvid
