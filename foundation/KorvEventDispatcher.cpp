/*
 * Keeps handlers registered by event code and sends events to them, while those handlers may
 * change the list or delete the dispatcher. A registration is recorded on both sides: an entry
 * here, and this dispatcher once in the handler's own list. Removals null entries first and erase
 * them in one pass, then count a change that moves a running delivery over to deliverAfterChange.
 * The dispatch methods differ in who deletes the event and share __dispatchEvent.
 */
#include "KorvEventDispatcher.h"

#include "KorvEvent.h"
#include "KorvLogger.h"
#include "KorvWatched.h"

#include <algorithm>

namespace Korvid {

EventDispatcher::EventDispatcher(const EventDispatcher& other)
    : EventHandler(other)
{
    addListenersOf(other);
}

EventDispatcher& EventDispatcher::operator=(const EventDispatcher& other)
{
    // Assigning to itself would otherwise empty the list before copying it.
    if (this == &other)
        return *this;
    EventHandler::operator=(other);
    removeAllHandlers();
    addListenersOf(other);
    return *this;
}

void EventDispatcher::addListenersOf(const EventDispatcher& other)
{
    for (const EventListenerEntry& entry : other.listeners)
        addEventListener(entry.handler, entry.eventCode);
}

EventDispatcher::~EventDispatcher()
{
    announceEnd();
    if (!listeners.empty()) {
        Event notice;
        __dispatchEvent(&notice, EVENT_DISPATCHER_DESTROYED);
    }
    // Handlers may have left during the notice, so the list is read only now; for a handler with
    // several entries, the later calls find nothing to forget.
    for (const EventListenerEntry& entry : listeners) {
        if (entry.handler)
            forgetIn(entry.handler);
    }
}

void EventDispatcher::addEventListener(EventHandler* handler, int eventCode)
{
    if (!handler)
        return;
    // The entry takes the count before it rises: a delivery begun at count 5 reaches serials 0 to
    // 4, so an entry its handler adds gets 5 and waits.
    listeners.push_back({handler, eventCode, registrations++});
    ++changes;
    auto& known = handler->dispatchers;
    if (std::find(known.begin(), known.end(), this) != known.end())
        return;
    known.push_back(this);
    if (known.size() == 1)
        handler->registrationChanged(true);
}

template <typename Match>
void EventDispatcher::removeListenersWhere(Match match)
{
    // Entries are nulled, not erased, so the walk stays valid and hasEntryOf sees only what
    // remains: a handler listed for 256 and 257 is forgotten only when its second entry goes.
    for (EventListenerEntry& entry : listeners) {
        EventHandler* handler = entry.handler;
        if (!handler || !match(entry))
            continue;
        entry.handler = nullptr;
        if (!hasEntryOf(handler))
            forgetIn(handler);
    }
    compactListeners();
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
    removeListenersWhere([](const EventListenerEntry&) { return true; });
}

// The handler has already emptied its own dispatcher list, so forgetIn is not needed here.
void EventDispatcher::dropEntriesOf(EventHandler* handler)
{
    for (EventListenerEntry& entry : listeners) {
        if (entry.handler == handler)
            entry.handler = nullptr;
    }
    compactListeners();
}

void EventDispatcher::forgetIn(EventHandler* handler)
{
    auto& known = handler->dispatchers;
    const auto end = std::remove(known.begin(), known.end(), this);
    if (end == known.end())
        return;
    known.erase(end, known.end());
    if (known.empty())
        handler->registrationChanged(false);
}

void EventDispatcher::compactListeners()
{
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                        [](const EventListenerEntry& entry) { return !entry.handler; }),
        listeners.end());
    ++changes;
}

void EventDispatcher::deliverAfterChange(const Delivery& delivery, EventListenerEntry called, std::size_t place)
{
    for (;;) {
        // A handler that was removed or deleted meanwhile has no entry left.
        if (isListening(called.handler, place))
            called.handler->secondaryHandler(delivery.event);
        // Example: serials 5, 6, 7, 8 with 7 called at place 2; if its handler removes 5, place 2
        // holds 8, so the search by serial answers 2 and 8 is not skipped.
        place = placeAfter(called.serial, place);
        while (place < listeners.size() && listeners[place].serial < delivery.registeredBefore
            && listeners[place].eventCode != delivery.eventCode)
            ++place;
        if (place == listeners.size() || listeners[place].serial >= delivery.registeredBefore || isCutShort())
            return;
        called = listeners[place];
        called.handler->handleEvent(delivery.event);
        if (!delivery.goesOn())
            return;
    }
}

void EventDispatcher::dispatchEvent(Adopted<Event> event, int eventCode)
{
    if (!hasListenersFor(eventCode)) {
        delete event.get();
        return;
    }
    // If a handler deletes the event, the watch reads null and the delete does nothing.
    const Watched<Event> kept(event);
    __dispatchEvent(event, eventCode);
    delete kept.get();
}

void EventDispatcher::dispatchEventNoDelete(Event* event, int eventCode)
{
    __dispatchEvent(event, eventCode);
}

bool EventDispatcher::dispatchOwnEvent(Event* event, int eventCode)
{
    if (isEnding()) {
        delete event;
        return false;
    }
    const Watched<EventDispatcher> sender(this);
    dispatchEvent(event, eventCode);
    return static_cast<bool>(sender);
}

bool EventDispatcher::startsCutting()
{
    // Logged once per cut, as the flag holds until the outermost delivery ends; with 64 running,
    // the next is refused.
    if (!cuttingNestedDeliveries)
        Logger::logForGame("Event deliveries nested %d deep: those inside the outermost are refused until it ends\n",
            MAX_NESTED_DELIVERIES);
    cuttingNestedDeliveries = true;
    return false;
}

void EventDispatcher::__dispatchEvent(Event* event, int eventCode)
{
    // Addressed before the check, so a send that nobody hears still takes a serial.
    event->address(this, eventCode);
    if (!startsDelivery(eventCode))
        return;
    const Watched<EventDispatcher> delivery(this);
    const Watched<Event> delivered(event);
    deliver(event, eventCode, delivery, delivered);
}

} // namespace Korvid
