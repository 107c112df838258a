#pragma once

#include "KorvEvent.h"

namespace Korvid {

// An event without fields of its own, of type "ScreenEvent", for scripts; the engine
// never sends one.
class ScreenEvent : public Event {
public:
    ScreenEvent();
    ~ScreenEvent() override;
};

} // namespace Korvid
