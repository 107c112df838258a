#pragma once

#include "KorvObjectLife.h"

#include <vector>

namespace Korvid {

class Event;
class EventDispatcher;

// Receives the events of every dispatcher it is registered with. Deleting a handler takes its
// entries out of those dispatchers, so it is never called afterwards.
class EventHandler : public ObjectLife {
public:
    EventHandler() = default;
    EventHandler(const EventHandler& other);
    EventHandler& operator=(const EventHandler& other);
    virtual ~EventHandler();

    virtual void handleEvent(Event* event);

    // Runs after every delivery of an event to this handler.
    void secondaryHandler(Event* event);

private:
    friend class EventDispatcher;

    // The dispatchers holding an entry of this handler, each once.
    std::vector<EventDispatcher*> dispatchers;
};

} // namespace Korvid
