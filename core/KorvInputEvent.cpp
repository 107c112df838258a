/*
 * Constructs input events; the mouse and key constructors delegate to the plain one, so all three
 * set the same type name before filling their own fields.
 */
#include "KorvInputEvent.h"

namespace Korvid {

InputEvent::InputEvent()
{
    eventType = "InputEvent";
}

InputEvent::InputEvent(Vector2 mousePosition, int32_t timestamp)
    : InputEvent()
{
    this->mousePosition = mousePosition;
    this->timestamp = timestamp;
}

InputEvent::InputEvent(KorvKEY key, char16_t charCode, int32_t timestamp)
    : InputEvent()
{
    this->key = key;
    this->charCode = charCode;
    this->timestamp = timestamp;
}

InputEvent::~InputEvent() = default;

} // namespace Korvid
