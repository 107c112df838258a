#pragma once

#include "KorvEvent.h"

namespace Korvid {

// The codes of widget events.
enum UIEventCode : int {
    UIEVENT_CLICK = 2560,
    UIEVENT_CLOSE = 2561,
    UIEVENT_OK = 2562,
    UIEVENT_CANCEL = 2563,
    UIEVENT_CHANGE = 2564,
};

// The event with which a widget reports a click, close, ok, cancel or change: dispatched
// from the widget itself, which deletes it after delivery. Its type name is "UIEvent".
class UIEvent : public Event {
public:
    UIEvent();
    ~UIEvent() override;
};

} // namespace Korvid
