#pragma once

#include "KorvAdopted.h"
#include "KorvEventHandler.h"
#include "KorvWatched.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korvid {

// One registration: the handler (not owned) and the event code it listens for.
struct EventListenerEntry {
    EventHandler* handler;
    int eventCode;
    // The dispatcher's count of registrations when this one was made.
    std::uint64_t serial;
};

// Delivers events to the handlers registered for their code, in registration
// order. The listener list may change while an event is being delivered:
// delivery walks it by position and finds its place again after every handler.
// An entry made after the delivery began (also one removed and made again) is not
// reached in it, only by the deliveries that begin later, nested ones included: a key
// that makes a new room is not heard by that room's listeners. A removed entry (also
// one of a handler deleted meanwhile) is never reached, and every other entry made before
// the delivery began is reached once, in order. A handler may delete the dispatcher
// itself, or the event: delivery then ends at once (code that calls out while it holds a
// dispatcher watches it the same way, with Watched).
// Handlers and dispatchers know each other's registrations, so deleting either
// one takes its entries away. A copy takes the listener list.
//
// Deliveries nest at most MAX_NESTED_DELIVERIES deep (a handler that sends an event, whose
// handler sends one...). One nested deeper is refused with one log line, and so is every
// delivery nested inside the outermost one until that one ends; the nested deliveries under way
// end after the handler they are calling, so only the outermost goes on. Handlers that add
// themselves again and send inside their own delivery reach a longer list at every level:
// cutting only the deepest level would leave the levels above multiplying without end, and
// letting them finish would add an entry for every handler at every level.
class EventDispatcher : public EventHandler {
public:
    static constexpr int MAX_NESTED_DELIVERIES = 64;

    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher& other);
    EventDispatcher& operator=(const EventDispatcher& other);
    // Announces its end, then tells the handlers registered for EVENT_DISPATCHER_DESTROYED.
    ~EventDispatcher() override;

    // Null handlers are not registered. The same pair may be added more than once.
    void addEventListener(EventHandler* handler, int eventCode);
    // Removes every entry of the handler for that code.
    void removeEventListener(EventHandler* handler, int eventCode);
    // Removes every entry of the handler, whatever its code.
    void removeAllHandlersForListener(EventHandler* handler);
    void removeAllHandlers();
    // Whether any handler is registered for the code: a sender may skip making an event nobody hears.
    bool hasListenersFor(int eventCode) const
    {
        for (const EventListenerEntry& entry : listeners) {
            if (entry.eventCode == eventCode)
                return true;
        }
        return false;
    }

    // Delivers the event, then deletes it unless a handler did: it must come from new.
    virtual void dispatchEvent(Adopted<Event> event, int eventCode);
    // Delivers the event; the caller keeps it.
    virtual void dispatchEventNoDelete(Event* event, int eventCode);
    // The same as dispatchEventNoDelete, without the virtual call.
    void __dispatchEvent(Event* event, int eventCode);
    // Dispatches the event as dispatchEvent does, as the dispatcher's own report (a widget's
    // click, change...): once its end was announced it sends nothing and deletes the event.
    // Answers whether the dispatcher is still there (its end not announced) after the handlers
    // ran; code that goes on after a report touches the dispatcher only then.
    bool dispatchOwnEvent(Event* event, int eventCode);

private:
    friend class EventHandler;
    friend class EventSeries;

    // Removes the matching entries; forgets this dispatcher in handlers left without entries.
    template <typename Match>
    void removeListenersWhere(Match match);
    // Removes the entries of a handler that is being deleted.
    void dropEntriesOf(EventHandler* handler);
    bool hasEntryOf(const EventHandler* handler) const
    {
        for (const EventListenerEntry& entry : listeners) {
            if (entry.handler == handler)
                return true;
        }
        return false;
    }
    // Whether the handler still has an entry; likelyPosition is checked first.
    bool isListening(const EventHandler* handler, std::size_t likelyPosition) const
    {
        return (likelyPosition < listeners.size() && listeners[likelyPosition].handler == handler)
            || hasEntryOf(handler);
    }
    // The place of the first entry made after the one of the serial, which was at
    // likelyPosition before its handler ran (entries before it may have gone since).
    std::size_t placeAfter(std::uint64_t serial, std::size_t likelyPosition) const
    {
        if (likelyPosition < listeners.size() && listeners[likelyPosition].serial == serial)
            return likelyPosition + 1;
        const auto later = std::upper_bound(listeners.begin(), listeners.end(), serial,
            [](std::uint64_t made, const EventListenerEntry& entry) { return made < entry.serial; });
        return static_cast<std::size_t>(later - listeners.begin());
    }
    void forgetIn(EventHandler* handler);
    void compactListeners();
    void addListenersOf(const EventDispatcher& other);
    // Whether a delivery may start at the current nesting (see MAX_NESTED_DELIVERIES).
    static bool mayDeliver()
    {
        return (!cuttingNestedDeliveries && nestedDeliveries < MAX_NESTED_DELIVERIES) || startsCutting();
    }
    // Called once the limit is reached: logs it the first time and cuts; answers false.
    static bool startsCutting();
    // Whether a delivery of the code starts: a handler listens and the nesting allows it. The
    // sender first addresses the event (its dispatcher and code).
    bool startsDelivery(int eventCode) const { return hasListenersFor(eventCode) && mayDeliver(); }
    // One delivery under way: the event, its code, the registrations made before it began,
    // and the caller's watches of this dispatcher and the event.
    struct Delivery {
        Event* event;
        int eventCode;
        std::uint64_t registeredBefore;
        const Watched<EventDispatcher>& dispatcher;
        const Watched<Event>& delivered;

        // Whether neither the dispatcher nor the event was deleted.
        bool goesOn() const { return dispatcher && delivered; }
    };
    // Delivers the event to the entries made before it starts; ends once `delivery` or
    // `delivered`, the caller's watches of this dispatcher and the event, read null. Inline:
    // a physics step's report runs it for every contact.
    void deliver(Event* event, int eventCode, const Watched<EventDispatcher>& delivery, const Watched<Event>& delivered)
    {
        const NestedDelivery nesting;
        const std::uint64_t registeredBefore = registrations;
        const std::uint64_t changesBefore = changes;
        // While the handlers leave the list as it was, its entries stay where they are; once one
        // changed it, deliverAfterChange goes on by position and serial.
        const EventListenerEntry* const first = listeners.data();
        const EventListenerEntry* const end = first + listeners.size();
        for (const EventListenerEntry* entry = first; entry != end; ++entry) {
            if (entry->eventCode != eventCode)
                continue;
            if (isCutShort())
                return;
            const EventListenerEntry called = *entry;
            called.handler->handleEvent(event);
            if (!delivery || !delivered)
                return;
            if (changes != changesBefore) {
                deliverAfterChange({event, eventCode, registeredBefore, delivery, delivered}, called,
                    static_cast<std::size_t>(entry - first));
                return;
            }
            called.handler->secondaryHandler(event);
        }
    }
    // Goes on with a delivery after a handler changed the list, from the entry `called` that
    // lay at `place` before its handler ran: by position, never by iterator or reference (the
    // list may move), finding its place again by the entries' serials, which rise along it.
    void deliverAfterChange(const Delivery& delivery, EventListenerEntry called, std::size_t place);
    // Whether a nested delivery under way ends, cut by the limit.
    static bool isCutShort() { return cuttingNestedDeliveries && nestedDeliveries > 1; }

    // Counts a delivery for as long as it runs.
    class NestedDelivery {
    public:
        NestedDelivery() { ++nestedDeliveries; }
        ~NestedDelivery()
        {
            if (--nestedDeliveries == 0)
                cuttingNestedDeliveries = false;
        }
        NestedDelivery(const NestedDelivery&) = delete;
        NestedDelivery& operator=(const NestedDelivery&) = delete;
    };

    // How many deliveries run, one inside the other, and whether those inside the outermost are cut.
    static inline int nestedDeliveries = 0;
    static inline bool cuttingNestedDeliveries = false;

    std::vector<EventListenerEntry> listeners;
    // The serial of the next entry; a delivery reaches the entries with serials below the
    // count at its start, so handlers that keep adding entries cannot make it endless.
    std::uint64_t registrations = 0;
    // Counts the additions and removals of entries: a delivery sees whether its handlers changed the list.
    std::uint64_t changes = 0;
};

} // namespace Korvid
