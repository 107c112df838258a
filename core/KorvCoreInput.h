#pragma once

#include "KorvEventDispatcher.h"
#include "KorvInputEvent.h"

#include <cstdint>
#include <vector>

namespace Korvid {

// The state of one attached gamepad.
struct JoystickInfo {
    static constexpr uint32_t MAX_AXES = 32;
    static constexpr uint32_t MAX_BUTTONS = 64;

    JoystickInfo();

    float joystickAxis[MAX_AXES];
    bool joystickButtonState[MAX_BUTTONS];
    uint32_t deviceID = 0;
    // The record's position in the gamepad list as of the last lookup by id.
    uint32_t deviceIndex = 0;
};

// The input state: which keys and mouse buttons are down, where the mouse is and
// which gamepads are attached. Every change is dispatched to the listeners as a
// new InputEvent. Indices that come from outside (keys, mouse buttons, gamepad
// axes and buttons, list positions) are checked: nothing outside the state arrays
// is ever read or written.
class CoreInput : public EventDispatcher {
public:
    static constexpr int32_t MAX_KEYS = 512;
    static constexpr int32_t MAX_MOUSE_BUTTONS = 3;

    CoreInput();
    ~CoreInput() override;

    // Key codes outside 0 to 511 read as up and are not stored, but their events
    // are still dispatched. The state is stored before the event goes out.
    bool getKeyState(KorvKEY key) const;
    void setKeyState(KorvKEY key, char16_t charCode, bool down, int32_t ticks);

    // The event goes out before the state is stored, so its listeners still read
    // the previous state. Unknown buttons are ignored.
    bool getMouseButtonState(int32_t button) const;
    void setMouseButtonState(int32_t button, bool down, int32_t ticks);

    Vector2 getMousePosition() const { return mousePosition; }
    void setMousePosition(int32_t x, int32_t y, int32_t ticks);
    Vector2 getMouseDelta() const { return deltaMousePosition; }
    void setDeltaPosition(int32_t x, int32_t y);

    void mouseWheelUp(int32_t ticks);
    void mouseWheelDown(int32_t ticks);

    // Releases every key and mouse button without dispatching anything.
    void clearInput();

    uint32_t getNumJoysticks() const { return static_cast<uint32_t>(joysticks.size()); }
    // Null for a position past the end of the list.
    JoystickInfo* getJoystickInfoByIndex(uint32_t index);
    JoystickInfo* getJoystickInfoByID(uint32_t deviceID);
    void addJoystick(uint32_t deviceID);
    void removeJoystick(uint32_t deviceID);
    // Unknown devices, buttons and axes are ignored.
    void joystickButtonDown(uint32_t button, uint32_t deviceID);
    void joystickButtonUp(uint32_t button, uint32_t deviceID);
    void joystickAxisMoved(uint32_t axis, float value, uint32_t deviceID);

    void touchesBegan(TouchInfo touch, std::vector<TouchInfo> touches, int32_t ticks);
    void touchesMoved(TouchInfo touch, std::vector<TouchInfo> touches, int32_t ticks);
    void touchesEnded(TouchInfo touch, std::vector<TouchInfo> touches, int32_t ticks);

    // The event as an InputEvent; null when it is some other kind of event.
    static InputEvent* createEvent(Event* event);

    bool simulateTouchWithMouse = false;
    std::vector<JoystickInfo> joysticks;
    bool keyboardState[MAX_KEYS];
    bool mouseButtonState[MAX_MOUSE_BUTTONS];
    Vector2 mousePosition;
    Vector2 deltaMousePosition;

private:
    void setJoystickButtonState(uint32_t button, uint32_t deviceID, bool down);
    void dispatchWheel(int32_t ticks, int eventCode);
    void dispatchTouches(TouchInfo touch, std::vector<TouchInfo> touches, int32_t ticks, int eventCode);
    // A touch of id 0 at the mouse position, for simulated touches.
    void dispatchMouseTouch(int32_t ticks, int eventCode);
};

} // namespace Korvid
