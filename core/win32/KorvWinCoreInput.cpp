#include "KorvWinCore.h"

#include "KorvCoreInput.h"

namespace Korvid {

// Handlers of the window procedure's input messages: one queued record each.

void Win32Core::queueEvent(Win32Event event)
{
    event.eventGroup = WIN32_INPUT_EVENT_GROUP;
    lockMutex(eventMutex);
    win32Events.push_back(std::move(event));
    unlockMutex(eventMutex);
}

// A mouse record at the message's point: x in the low and y in the high 16 bits, signed.
Win32Event Win32Core::mouseEvent(int eventCode, LPARAM lParam)
{
    Win32Event event;
    event.eventCode = eventCode;
    event.mouseX = GET_X_LPARAM(lParam);
    event.mouseY = GET_Y_LPARAM(lParam);
    return event;
}

void Win32Core::handleKeyDown(LPARAM lParam, WPARAM wParam, char16_t character)
{
    Win32Event event;
    event.eventCode = EVENT_KEYDOWN;
    event.keyCode = keyMap.mapKey(static_cast<int32_t>(lParam), static_cast<uint32_t>(wParam));
    event.unicodeChar = character;
    queueEvent(std::move(event));
}

void Win32Core::handleKeyUp(LPARAM lParam, WPARAM wParam)
{
    Win32Event event;
    event.eventCode = EVENT_KEYUP;
    event.keyCode = keyMap.mapKey(static_cast<int32_t>(lParam), static_cast<uint32_t>(wParam));
    queueEvent(std::move(event));
}

void Win32Core::handleMouseMove(LPARAM lParam, WPARAM)
{
    queueEvent(mouseEvent(EVENT_MOUSEMOVE, lParam));
}

// One record per message whatever the size of its turn: up for a delta of 0 or more.
void Win32Core::handleMouseWheel(LPARAM lParam, WPARAM wParam)
{
    int eventCode = GET_WHEEL_DELTA_WPARAM(wParam) >= 0 ? EVENT_MOUSEWHEEL_UP : EVENT_MOUSEWHEEL_DOWN;
    queueEvent(mouseEvent(eventCode, lParam));
}

void Win32Core::handleMouseDown(int mouseCode, LPARAM lParam, WPARAM)
{
    Win32Event event = mouseEvent(EVENT_MOUSEDOWN, lParam);
    event.mouseButton = static_cast<uint8_t>(mouseCode);
    queueEvent(std::move(event));
}

void Win32Core::handleMouseUp(int mouseCode, LPARAM lParam, WPARAM)
{
    Win32Event event = mouseEvent(EVENT_MOUSEUP, lParam);
    event.mouseButton = static_cast<uint8_t>(mouseCode);
    queueEvent(std::move(event));
}

// Listeners run inside the walk and may cause further records (the mutex is recursive
// for its owner), so the queue's length is read again at every step.
void Win32Core::checkEvents()
{
    lockMutex(eventMutex);
    for (size_t i = 0; i < win32Events.size(); ++i) {
        if (win32Events[i].eventGroup == WIN32_INPUT_EVENT_GROUP)
            deliverQueuedEvent(Win32Event(win32Events[i]));
    }
    win32Events.clear();
    unlockMutex(eventMutex);
}

void Win32Core::deliverQueuedEvent(const Win32Event& event)
{
    const int32_t ticks = static_cast<int32_t>(getTicks());
    switch (event.eventCode) {
    case EVENT_MOUSEDOWN:
        input->setMouseButtonState(event.mouseButton, true, ticks);
        break;
    case EVENT_MOUSEUP:
        input->setMouseButtonState(event.mouseButton, false, ticks);
        break;
    case EVENT_MOUSEMOVE:
        input->setDeltaPosition(event.mouseX - lastMouseX, event.mouseY - lastMouseY);
        lastMouseX = event.mouseX;
        lastMouseY = event.mouseY;
        input->setMousePosition(event.mouseX, event.mouseY, ticks);
        break;
    case EVENT_MOUSEWHEEL_UP:
        input->mouseWheelUp(ticks);
        break;
    case EVENT_MOUSEWHEEL_DOWN:
        input->mouseWheelDown(ticks);
        break;
    case EVENT_KEYDOWN:
        input->setKeyState(event.keyCode, event.unicodeChar, true, ticks);
        break;
    case EVENT_KEYUP:
        input->setKeyState(event.keyCode, event.unicodeChar, false, ticks);
        break;
    case EVENT_TOUCHES_BEGAN:
        input->touchesBegan(event.touch, event.touches, ticks);
        break;
    case EVENT_TOUCHES_MOVED:
        input->touchesMoved(event.touch, event.touches, ticks);
        break;
    case EVENT_TOUCHES_ENDED:
        input->touchesEnded(event.touch, event.touches, ticks);
        break;
    default:
        break;
    }
}

} // namespace Korvid
