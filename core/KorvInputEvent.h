#pragma once

#include "KorvEvent.h"
#include "KorvKeys.h"
#include "KorvVector2.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

namespace Korvid {

// The codes of input events. 1027 to 1030 are sent by screen entities only;
// 1039 to 1043 reach only the direct listeners of the input state.
enum InputEventCode : int {
    EVENT_MOUSEDOWN = 1024,
    EVENT_MOUSEUP = 1025,
    EVENT_MOUSEMOVE = 1026,
    EVENT_MOUSEOVER = 1027,
    EVENT_MOUSEOUT = 1028,
    EVENT_DOUBLECLICK = 1029,
    EVENT_MOUSEUP_OUTSIDE = 1030,
    EVENT_MOUSEWHEEL_UP = 1031,
    EVENT_MOUSEWHEEL_DOWN = 1032,
    EVENT_KEYDOWN = 1037,
    EVENT_KEYUP = 1038,
    EVENT_JOYBUTTON_DOWN = 1039,
    EVENT_JOYBUTTON_UP = 1040,
    EVENT_JOYAXIS_MOVED = 1041,
    EVENT_JOYDEVICE_ATTACHED = 1042,
    EVENT_JOYDEVICE_DETACHED = 1043,
    EVENT_TOUCHES_BEGAN = 1044,
    EVENT_TOUCHES_MOVED = 1045,
    EVENT_TOUCHES_ENDED = 1046
};

enum MouseButton : int32_t {
    MOUSE_BUTTON1 = 0, // left
    MOUSE_BUTTON2 = 1, // right
    MOUSE_BUTTON3 = 2 // middle
};

// One touch point.
struct TouchInfo {
    int32_t id = 0;
    Vector2 position;
};

// An event of the keyboard, the mouse, touches or a gamepad. Fields that the
// sender does not set stay 0.
class InputEvent final : public Event {
public:
    InputEvent();
    InputEvent(Vector2 mousePosition, int32_t timestamp);
    InputEvent(KorvKEY key, char16_t charCode, int32_t timestamp);
    ~InputEvent() override;

    // The event as an input event, or null for one of another class: a script may send any
    // event with an input code, so a listener reads an event's input fields only through this.
    // The class is final, so the test of the event's own class is the whole test.
    static InputEvent* of(Event* event)
    {
        return event && typeid(*event) == typeid(InputEvent) ? static_cast<InputEvent*>(event) : nullptr;
    }

    Vector2 getMousePosition() const { return mousePosition; }
    int32_t getMouseButton() const { return mouseButton; }
    KorvKEY keyCode() const { return key; }
    KorvKEY getKey() const { return key; }

    int32_t mouseButton = 0;
    Vector2 mousePosition;
    KorvKEY key = KEY_UNKNOWN;
    char16_t charCode = 0;
    int32_t timestamp = 0;
    std::vector<TouchInfo> touches;
    TouchInfo touch;
    uint32_t joystickDeviceID = 0;
    float joystickAxisValue = 0.0f;
    uint32_t joystickButton = 0;
    uint32_t joystickAxis = 0;
    uint32_t joystickIndex = 0;
};

} // namespace Korvid
