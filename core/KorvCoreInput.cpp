/*
 * Keeps the current state of the keyboard, mouse and joysticks, and turns the reports it receives
 * into InputEvents dispatched from this object. Joysticks sit in a vector and are found by device
 * id, so their positions shift when an earlier one is detached. Real touches and touches simulated
 * from the mouse meet in dispatchTouches and reach listeners in the same form. Since listeners run
 * inside these calls, the mouse methods check that the object still exists before they touch it
 * again.
 */
#include "KorvCoreInput.h"

#include "KorvWatched.h"

#include <algorithm>
#include <iterator>

namespace Korvid {

JoystickInfo::JoystickInfo()
{
    // A newly attached device reads as centred and with no button pressed until its first report.
    std::fill(std::begin(joystickAxis), std::end(joystickAxis), 0.0f);
    std::fill(std::begin(joystickButtonState), std::end(joystickButtonState), false);
}

CoreInput::CoreInput()
{
    clearInput();
}

CoreInput::~CoreInput() = default;

namespace {

bool isKeyInRange(KorvKEY key)
{
    return key >= 0 && key < CoreInput::MAX_KEYS;
}

bool isMouseButtonInRange(int32_t button)
{
    return button >= 0 && button < CoreInput::MAX_MOUSE_BUTTONS;
}

} // namespace

bool CoreInput::getKeyState(KorvKEY key) const
{
    return isKeyInRange(key) && keyboardState[key];
}

void CoreInput::setKeyState(KorvKEY key, char16_t charCode, bool down, int32_t ticks)
{
    // A key outside the table has no state to store, but its event is still sent below.
    if (isKeyInRange(key)) {
        keyboardState[key] = down;
    }
    dispatchEvent(new InputEvent(key, charCode, ticks), down ? EVENT_KEYDOWN : EVENT_KEYUP);
}

bool CoreInput::getMouseButtonState(int32_t button) const
{
    return isMouseButtonInRange(button) && mouseButtonState[button];
}

void CoreInput::setMouseButtonState(int32_t button, bool down, int32_t ticks)
{
    // Unlike an unknown key, an unknown button is dropped entirely, without an event.
    if (!isMouseButtonInRange(button)) {
        return;
    }
    InputEvent* event = new InputEvent(mousePosition, ticks);
    event->mouseButton = button;
    // A listener may delete this input.
    const Watched<CoreInput> alive(this);
    // The new state is stored only after this dispatch, so a listener that calls
    // getMouseButtonState here still gets the button's previous state.
    dispatchEvent(event, down ? EVENT_MOUSEDOWN : EVENT_MOUSEUP);
    if (!alive)
        return;
    mouseButtonState[button] = down;

    // Only the first button acts as a finger. The touch follows the mouse event, and by then the
    // button state is already updated.
    if (simulateTouchWithMouse && button == MOUSE_BUTTON1) {
        dispatchMouseTouch(ticks, down ? EVENT_TOUCHES_BEGAN : EVENT_TOUCHES_ENDED);
    }
}

void CoreInput::setMousePosition(int32_t x, int32_t y, int32_t ticks)
{
    mousePosition = Vector2(x, y);
    // A listener may delete this input.
    const Watched<CoreInput> alive(this);
    dispatchEvent(new InputEvent(mousePosition, ticks), EVENT_MOUSEMOVE);
    // The alive test must come first, since the other two read members. Moving without the button
    // held sends no touch, as a finger off the screen would not.
    if (alive && simulateTouchWithMouse && mouseButtonState[MOUSE_BUTTON1]) {
        dispatchMouseTouch(ticks, EVENT_TOUCHES_MOVED);
    }
}

void CoreInput::setDeltaPosition(int32_t x, int32_t y)
{
    // Only stored: no event announces the movement.
    deltaMousePosition = Vector2(x, y);
}

void CoreInput::mouseWheelUp(int32_t ticks)
{
    dispatchWheel(ticks, EVENT_MOUSEWHEEL_UP);
}

void CoreInput::mouseWheelDown(int32_t ticks)
{
    dispatchWheel(ticks, EVENT_MOUSEWHEEL_DOWN);
}

void CoreInput::dispatchWheel(int32_t ticks, int eventCode)
{
    dispatchEvent(new InputEvent(mousePosition, ticks), eventCode);
}

void CoreInput::clearInput()
{
    // Held keys and buttons are released silently, without up events, and joystick state is left
    // as it is.
    std::fill(std::begin(keyboardState), std::end(keyboardState), false);
    std::fill(std::begin(mouseButtonState), std::end(mouseButtonState), false);
}

JoystickInfo* CoreInput::getJoystickInfoByIndex(uint32_t index)
{
    if (index >= joysticks.size()) {
        return nullptr;
    }
    // The pointer leads into the vector, so attaching or detaching a joystick can invalidate it;
    // look it up again instead of keeping it.
    return &joysticks[index];
}

JoystickInfo* CoreInput::getJoystickInfoByID(uint32_t deviceID)
{
    for (size_t i = 0; i < joysticks.size(); ++i) {
        if (joysticks[i].deviceID == deviceID) {
            // The index is refreshed at each lookup because removals shift it: with devices 7, 8
            // and 9 attached, detaching 7 moves 9 from index 2 to 1.
            joysticks[i].deviceIndex = static_cast<uint32_t>(i);
            return &joysticks[i];
        }
    }
    return nullptr;
}

void CoreInput::addJoystick(uint32_t deviceID)
{
    JoystickInfo info;
    info.deviceID = deviceID;
    // Added before the dispatch, so a listener can already look the device up; its index is the
    // last one.
    joysticks.push_back(info);

    InputEvent* event = new InputEvent();
    event->joystickDeviceID = deviceID;
    event->joystickIndex = getNumJoysticks() - 1;
    dispatchEvent(event, EVENT_JOYDEVICE_ATTACHED);
}

void CoreInput::removeJoystick(uint32_t deviceID)
{
    auto found = std::find_if(
        joysticks.begin(), joysticks.end(), [deviceID](const JoystickInfo& info) { return info.deviceID == deviceID; });
    if (found == joysticks.end()) {
        return;
    }
    // The position must be taken before the erase, which invalidates the iterator. Listeners get
    // the index the device used to have, while a lookup by its id no longer finds this entry.
    const uint32_t formerIndex = static_cast<uint32_t>(found - joysticks.begin());
    joysticks.erase(found);

    InputEvent* event = new InputEvent();
    event->joystickDeviceID = deviceID;
    event->joystickIndex = formerIndex;
    dispatchEvent(event, EVENT_JOYDEVICE_DETACHED);
}

void CoreInput::joystickButtonDown(uint32_t button, uint32_t deviceID)
{
    setJoystickButtonState(button, deviceID, true);
}

void CoreInput::joystickButtonUp(uint32_t button, uint32_t deviceID)
{
    setJoystickButtonState(button, deviceID, false);
}

void CoreInput::setJoystickButtonState(uint32_t button, uint32_t deviceID, bool down)
{
    if (button >= JoystickInfo::MAX_BUTTONS) {
        return;
    }
    JoystickInfo* info = getJoystickInfoByID(deviceID);
    // Reports from a device that was never attached, or is already detached, change nothing and
    // send no event.
    if (!info) {
        return;
    }
    info->joystickButtonState[button] = down;

    InputEvent* event = new InputEvent();
    event->joystickDeviceID = deviceID;
    event->joystickButton = button;
    // Current, because the lookup above has just refreshed it.
    event->joystickIndex = info->deviceIndex;
    dispatchEvent(event, down ? EVENT_JOYBUTTON_DOWN : EVENT_JOYBUTTON_UP);
}

void CoreInput::joystickAxisMoved(uint32_t axis, float value, uint32_t deviceID)
{
    if (axis >= JoystickInfo::MAX_AXES) {
        return;
    }
    JoystickInfo* info = getJoystickInfoByID(deviceID);
    if (!info) {
        return;
    }
    // The value is stored as given, without clamping, and a repeated value sends another event.
    info->joystickAxis[axis] = value;

    InputEvent* event = new InputEvent();
    event->joystickDeviceID = deviceID;
    event->joystickAxis = axis;
    event->joystickAxisValue = value;
    event->joystickIndex = info->deviceIndex;
    dispatchEvent(event, EVENT_JOYAXIS_MOVED);
}

void CoreInput::touchesBegan(TouchInfo touch, std::vector<TouchInfo> touches, int32_t ticks)
{
    dispatchTouches(touch, std::move(touches), ticks, EVENT_TOUCHES_BEGAN);
}

void CoreInput::touchesMoved(TouchInfo touch, std::vector<TouchInfo> touches, int32_t ticks)
{
    dispatchTouches(touch, std::move(touches), ticks, EVENT_TOUCHES_MOVED);
}

void CoreInput::touchesEnded(TouchInfo touch, std::vector<TouchInfo> touches, int32_t ticks)
{
    dispatchTouches(touch, std::move(touches), ticks, EVENT_TOUCHES_ENDED);
}

// The list is taken by value and moved on, so callers that move theirs in pay for no copy of the
// touches.
void CoreInput::dispatchTouches(TouchInfo touch, std::vector<TouchInfo> touches, int32_t ticks, int eventCode)
{
    InputEvent* event = new InputEvent();
    event->touch = touch;
    event->touches = std::move(touches);
    event->timestamp = ticks;
    dispatchEvent(event, eventCode);
}

void CoreInput::dispatchMouseTouch(int32_t ticks, int eventCode)
{
    TouchInfo touch;
    touch.id = 0;
    touch.position = mousePosition;
    // The simulated finger is both the changed touch and the whole list, always with id 0, so
    // began, moved and ended can be matched.
    dispatchTouches(touch, {touch}, ticks, eventCode);
}

InputEvent* CoreInput::createEvent(Event* event)
{
    return InputEvent::of(event);
}

} // namespace Korvid
