/*
 * Keeps the value of a scroll bar as the place of its handle between padding and padding + travel.
 * Presses, drags and scroll calls merely place the handle; Update compares it with
 * lastHandlePosition, derives the value and announces it. Travel is the bar's length less both
 * paddings and the handle, so a change of the handle's size must renew travel and then the drag
 * limits, as setHandleRatio does.
 */
#include "KorvUIScrollBar.h"

#include "KorvEvent.h"
#include "KorvInputEvent.h"
#include "KorvUIBox.h"
#include "KorvUITheme.h"

#include <algorithm>
#include <cmath>

namespace Korvid {

namespace {

Rectangle makeRectangle(double x, double y, double w, double h)
{
    Rectangle rectangle;
    rectangle.setRect(x, y, w, h);
    return rectangle;
}

// A ratio that is not finite (a view over an empty content) counts as a handle as long
// as the bar.
double finiteRatio(double ratio)
{
    return std::isfinite(ratio) ? ratio : 1.0;
}

} // namespace

UIScrollBar::UIScrollBar(Axis barAxis, double barWidth, double barHeight, double initialRatio)
    : axis(barAxis)
{
    const bool horizontal = axis == Axis::Horizontal;
    // The length is needed before the bar's own size is set, at the end.
    const double barLength = horizontal ? barWidth : barHeight;

    minHandleSize = UITheme::number("uiScrollHandleMinSize");
    const UISkinInsets bgInsets = UITheme::skinInsets("uiScrollBgSkin");
    padding = UITheme::number("uiScrollBgSkinPadding");
    bgBox = new UIBox(UITheme::text("uiScrollBgSkin"), bgInsets.top, bgInsets.right, bgInsets.bottom, bgInsets.left,
        barWidth, barHeight);
    addChild(bgBox);

    const UISkinInsets handleInsets = UITheme::skinInsets("uiScrollHandleSkin");
    // On a bar 200 long a ratio of 0.25 gives a handle of 50. A ratio above 1 counts as 1, and a
    // tiny one is raised to minHandleSize.
    handleSize = std::max(std::min(finiteRatio(initialRatio), 1.0) * barLength, minHandleSize);
    const String handleSkin = UITheme::text("uiScrollHandleSkin");
    const double thickness = (horizontal ? barHeight : barWidth) - 2 * padding;
    handleBox = new UIBox(handleSkin, handleInsets.top, handleInsets.right, handleInsets.bottom, handleInsets.left,
        horizontal ? handleSize : thickness, horizontal ? thickness : handleSize);
    handleBox->setPosition(padding, padding);
    addChild(handleBox);

    bgBox->addEventListener(this, EVENT_MOUSEDOWN);
    bgBox->processInputEvents = true;
    for (int code : {EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE, EVENT_MOUSEDOWN})
        handleBox->addEventListener(this, code);
    handleBox->processInputEvents = true;
    handleBox->blockMouseInput = true;

    // With a length of 200, padding 2 and a handle of 50, travel is 146. The drag limits are built
    // from it, so it has to be set before them.
    travel = barLength - 2 * padding - handleSize;
    setDragLimitsToTravel();
    // Recording the starting place keeps the first Update from taking it for a move.
    lastHandlePosition = handlePosition();
    width = barWidth;
    height = barHeight;
}

UIScrollBar::~UIScrollBar()
{
    announceEnd();
}

double UIScrollBar::handlePosition() const
{
    // Returning the last place makes Update see no move, so the value stays as it was.
    if (!handleBox)
        return lastHandlePosition;
    const Vector3 at = handleBox->getPosition();
    return axis == Axis::Horizontal ? at.x : at.y;
}

void UIScrollBar::setHandlePosition(double along)
{
    if (!handleBox)
        return;
    if (axis == Axis::Horizontal)
        handleBox->setPositionX(along);
    else
        handleBox->setPositionY(along);
}

void UIScrollBar::setDragLimitsToTravel()
{
    if (!handleBox)
        return;
    // The rectangle has no extent across the bar, which leaves the handle only the bar's own
    // direction to be dragged in.
    if (axis == Axis::Horizontal)
        handleBox->setDragLimits(makeRectangle(padding, padding, travel, 0));
    else
        handleBox->setDragLimits(makeRectangle(padding, padding, 0, travel));
}

void UIScrollBar::scrollTo(double value)
{
    // With padding 2 and travel 146, a value of 0.5 puts the handle at 75; Update reverses this as
    // (75 - 2) / 146.
    setHandlePosition(padding + value * travel);
}

void UIScrollBar::Scroll(double amount)
{
    setHandlePosition(padding + (scrollValue + amount) * travel);
}

void UIScrollBar::setHandleRatio(double newRatio)
{
    handleSize = std::max(finiteRatio(newRatio) * length(), minHandleSize);
    travel = length() - 2 * padding - handleSize;
    if (!handleBox)
        return;
    if (axis == Axis::Horizontal)
        handleBox->resizeBox(handleSize, handleBox->getHeight());
    else
        handleBox->resizeBox(handleBox->getWidth(), handleSize);
    setDragLimitsToTravel();
    // If travel shrinks from 146 to 100 with padding 2, a handle at 148 is pulled back to 102,
    // which is again the value 1.
    if (enabled && handlePosition() > padding + travel)
        setHandlePosition(padding + travel);
}

void UIScrollBar::Update()
{
    if (handlePosition() == lastHandlePosition)
        return;
    lastHandlePosition = handlePosition();
    if (travel == 0) {
        // Nowhere to travel: 0 / 0 would make the value undefined.
        scrollValue = 0;
        setHandlePosition(padding);
        // Without this the next Update would take the return to the start for another move.
        lastHandlePosition = padding;
    } else {
        scrollValue = (lastHandlePosition - padding) / travel;
        if (scrollValue < 0) {
            scrollValue = 0;
            setHandlePosition(padding);
        } else if (scrollValue > 1) {
            scrollValue = 1;
            setHandlePosition(padding + travel);
        }
    }
    // Sent once scrollValue is final, so a listener that asks for the value gets the new one.
    dispatchOwnEvent(new Event(), EVENT_CHANGE);
}

void UIScrollBar::pressTrack(double along)
{
    // The handle's place is its left or top edge. On a vertical bar with a handle of 50, a press
    // at 40 above it moves that edge to 40 - 25 = 15, which centres the handle on the press. A
    // horizontal bar steps by the whole handle: 40 - 50 = -10, held at padding.
    const double step = axis == Axis::Horizontal ? handleSize : handleSize / 2;
    if (handlePosition() > along)
        setHandlePosition(std::max(along - step, padding));
    else
        setHandlePosition(std::min(along + step, padding + travel));
}

void UIScrollBar::handleEvent(Event* event)
{
    auto* input = InputEvent::of(event);
    if (!input)
        return;
    const Vector2 at = input->mousePosition;
    if (event->getDispatcher() == bgBox && event->getEventCode() == EVENT_MOUSEDOWN) {
        pressTrack(axis == Axis::Horizontal ? at.x : at.y);
        return;
    }
    if (!handleBox || event->getDispatcher() != handleBox)
        return;
    switch (event->getEventCode()) {
    case EVENT_MOUSEDOWN:
        handleBox->startDrag(at.x, at.y);
        break;
    case EVENT_MOUSEUP:
    // A release away from the handle has to end the drag too, or the handle would go on following
    // the mouse.
    case EVENT_MOUSEUP_OUTSIDE:
        handleBox->stopDrag();
        break;
    default:
        break;
    }
}

} // namespace Korvid
