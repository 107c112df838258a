#pragma once

#include "KorvBase.h"

namespace Korvid {

class Event;

// Receives the events of every dispatcher it is registered with.
class EventHandler : public KorvBase {
public:
    EventHandler() = default;
    virtual ~EventHandler();

    virtual void handleEvent(Event* event);

    // Runs after every delivery of an event to this handler.
    void secondaryHandler(Event* event);
};

} // namespace Korvid
