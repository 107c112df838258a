/*
 * Maps the x of a draggable grip onto a value between two ends. handleEvent starts a drag on a
 * press and stops it on release, while Update finds movement by comparing the grip's x with
 * lastGripX and reports it. Code that moves the grip without wanting a report must therefore set
 * lastGripX as well.
 */
#include "KorvUIHSlider.h"

#include "KorvInputEvent.h"
#include "KorvRectangle.h"
#include "KorvScreenImage.h"
#include "KorvScreenShape.h"
#include "KorvUIBox.h"
#include "KorvUIEvent.h"
#include "KorvUITheme.h"

#include <cmath>

namespace Korvid {

UIHSlider::UIHSlider(double start, double end, double width)
{
    const String trackImage = UITheme::text("uiHSliderBg");
    const String gripImage = UITheme::text("uiHSliderGrip");
    const double trackHeight = UITheme::number("uiHSliderBgHeight");
    const UISkinInsets trackInsets = UITheme::skinInsets("uiHSliderBg");

    trackBox = new UIBox(
        trackImage, trackInsets.top, trackInsets.right, trackInsets.bottom, trackInsets.left, width, trackHeight);
    addChild(trackBox);
    sliderWidth = width;
    sliderValue = start;
    startValue = start;
    endValue = end;

    // Rounded down to a whole unit: a track height of 9 gives 4.
    const double gripY = std::floor(trackHeight * 0.5);
    grip = new ScreenImage(gripImage);
    grip->setPositionMode(POSITION_CENTER);
    grip->setPosition(0, gripY);

    // The press area is as tall as the grip and centred on the same line: with gripY 4 and a grip
    // height of 16 its top is at -4. The grip is made first because its height is needed here.
    trackArea = new ScreenShape(SHAPE_RECT, sliderWidth, grip->getHeight());
    trackArea->setPositionMode(POSITION_TOPLEFT);
    trackArea->setPosition(0, gripY - grip->getHeight() * 0.5);
    addChild(trackArea);
    trackArea->setColor(Color(1.0, 0.0, 0.0, 0.0));
    addChild(grip);

    for (ScreenEntity* part : {static_cast<ScreenEntity*>(trackArea.get()), static_cast<ScreenEntity*>(grip.get())}) {
        // A release outside the part must be heard too, or the drag would go on.
        for (int code : {EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE, EVENT_MOUSEDOWN})
            part->addEventListener(this, code);
        part->processInputEvents = true;
    }
    Rectangle gripTravel;
    // The zero height keeps the drag on the line at gripY.
    gripTravel.setRect(0, gripY, sliderWidth, 0);
    grip->setDragLimits(gripTravel);
}

UIHSlider::~UIHSlider()
{
    announceEnd();
}

double UIHSlider::valueAtGrip() const
{
    // Avoids dividing by zero. Otherwise, from 10 to 20 over a width of 200, x 50 gives 12.5.
    // Callers check that the grip exists.
    if (sliderWidth == 0)
        return startValue;
    return startValue + (endValue - startValue) * (grip->getPosition2D().x / sliderWidth);
}

void UIHSlider::setSliderValue(double value)
{
    if (value < startValue || value > endValue)
        return;
    const double range = endValue - startValue;
    // The inverse of valueAtGrip: 15 in a range from 10 to 20 over a width of 200 puts the grip at
    // 100.
    const double gripX = range == 0 ? 0.0 : (value - startValue) / range * sliderWidth;
    if (grip)
        grip->setPositionX(gripX);
    // Keeps Update from taking this move for a drag and reporting it.
    lastGripX = gripX;
    sliderValue = value;
}

void UIHSlider::Update()
{
    if (!grip)
        return;
    const double gripX = grip->getPosition2D().x;
    if (gripX == lastGripX)
        return;
    // Stored before the dispatch, so a listener that calls setSliderValue has the last word on it.
    lastGripX = gripX;
    sliderValue = valueAtGrip();
    dispatchOwnEvent(new UIEvent(), UIEVENT_CHANGE);
}

void UIHSlider::startGripDrag(const InputEvent& event)
{
    const Vector2 mouse = event.getMousePosition();
    const Vector2 gripAt = grip->getPosition2D();
    // Passes the mouse's distance from the grip's position: 5 for a press at 55 with the grip at
    // 50.
    grip->startDrag(mouse.x - gripAt.x, mouse.y - gripAt.y);
}

void UIHSlider::handleEvent(Event* event)
{
    const EventDispatcher* source = event->getDispatcher();
    const InputEvent* input = InputEvent::of(event);
    if (!grip || !input || (source != trackArea && source != grip))
        return;
    switch (event->getEventCode()) {
    case EVENT_MOUSEDOWN:
        if (source == trackArea) {
            grip->setPositionX(input->getMousePosition().x);
            lastGripX = grip->getPosition2D().x;
            sliderValue = valueAtGrip();
        }
        startGripDrag(*input);
        break;
    case EVENT_MOUSEUP:
    case EVENT_MOUSEUP_OUTSIDE:
        grip->stopDrag();
        break;
    default:
        break;
    }
}

} // namespace Korvid
