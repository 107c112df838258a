#pragma once

#include "KorvFollowed.h"

#include <vector>

namespace Korvid {

class Event;
class EventDispatcher;

// Receives the events of every dispatcher it is registered with. Once its end is announced
// (deleting it announces it, and so does a deletion that waits: DeferredDeletion), its entries
// leave those dispatchers, so it is never called afterwards.
class EventHandler : public ObjectLife {
public:
    EventHandler();
    EventHandler(const EventHandler& other);
    EventHandler& operator=(const EventHandler& other);
    virtual ~EventHandler();

    virtual void handleEvent(Event* event);

    // Runs after every delivery of an event to this handler; it does nothing.
    void secondaryHandler(Event*) {}

protected:
    // Runs when the end is first announced, where a class lets go of what holds it: a handler
    // leaves its dispatchers. The classes whose destructors can run outside code announce the
    // end first thing, so the class being destroyed is whole when it runs.
    virtual void leaveHoldersAtEnd();
    // Runs when a dispatcher registers the handler while no other has it (true), and when the
    // last one lets it go by removing its entries or by its own end (false); not when the
    // handler itself ends. It runs while dispatchers walk their lists: it must not change them.
    virtual void registrationChanged(bool registered);

private:
    friend class EventDispatcher;

    // The dispatchers holding an entry of this handler, each once.
    std::vector<EventDispatcher*> dispatchers;
    // The watch of the handler's own end.
    Followed<&EventHandler::leaveHoldersAtEnd> endWatch{this};
};

} // namespace Korvid
