/*
 * Lays a transparent rectangle over an image and turns mouse events on it into a click. A click
 * needs a press and a release without leaving in between: pressed is set on mouse down and cleared
 * on mouse out. The same events choose the hover, pressed or plain tint.
 */
#include "KorvUIImageButton.h"

#include "KorvInputEvent.h"
#include "KorvScreenImage.h"
#include "KorvScreenShape.h"
#include "KorvUIEvent.h"

namespace Korvid {

namespace {
constexpr double HOVER_GREY = 0.7;
constexpr double PRESSED_GREY = 0.5;
} // namespace

UIImageButton::UIImageButton(String imageName)
{
    setPositionMode(POSITION_TOPLEFT);
    buttonImage = new ScreenImage(imageName);
    addChild(buttonImage);

    buttonRect = new ScreenShape(SHAPE_RECT, buttonImage->getWidth(), buttonImage->getHeight());
    // Alpha 0 leaves the image visible; the rectangle is there for its events.
    buttonRect->setColor(Color(1.0, 1.0, 1.0, 0.0));
    buttonRect->setPositionMode(POSITION_TOPLEFT);
    addChild(buttonRect);
    for (int code : {EVENT_MOUSEOVER, EVENT_MOUSEOUT, EVENT_MOUSEUP, EVENT_MOUSEDOWN})
        buttonRect->addEventListener(this, code);
    buttonRect->processInputEvents = true;

    width = buttonRect->getWidth();
    height = buttonRect->getHeight();
}

UIImageButton::~UIImageButton()
{
    announceEnd();
}

void UIImageButton::tint(double grey)
{
    setColor(Color(grey, grey, grey, 1.0));
}

void UIImageButton::handleEvent(Event* event)
{
    if (event->getDispatcher() != buttonRect)
        return;
    switch (event->getEventCode()) {
    case EVENT_MOUSEDOWN:
        pressed = true;
        tint(PRESSED_GREY);
        break;
    case EVENT_MOUSEUP:
        tint(HOVER_GREY);
        // A release whose press began elsewhere only brings the hover tint.
        if (pressed) {
            // Cleared before the click goes out, because a listener may delete the button; no
            // member is touched after the dispatch.
            pressed = false;
            dispatchOwnEvent(new UIEvent(), UIEVENT_CLICK);
        }
        break;
    case EVENT_MOUSEOVER:
        tint(HOVER_GREY);
        break;
    case EVENT_MOUSEOUT:
        pressed = false;
        tint(1.0);
        break;
    default:
        break;
    }
}

} // namespace Korvid
