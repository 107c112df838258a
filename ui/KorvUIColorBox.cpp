/*
 * Shows one colour in a framed swatch and keeps it in step with a picker that other boxes share. A
 * press on the background shape goes through handleEvent() to showColorPicker(), which has the
 * picker cancel its followers, loads it with this box's colour and only then starts to follow it.
 * From there the picker's change events update the swatch and go out again as UIEVENT_CHANGE,
 * until a cancel event clears followingPicker.
 */
#include "KorvUIColorBox.h"

#include "KorvInputEvent.h"
#include "KorvScreenShape.h"
#include "KorvUIBox.h"
#include "KorvUIColorPicker.h"
#include "KorvUIEvent.h"
#include "KorvUITheme.h"

namespace Korvid {

namespace {

ScreenShape* swatchShape(double inset, double boxWidth, double boxHeight)
{
    // The inset comes off both sides: a box 40 wide with an inset of 2 gives a shape 36 wide,
    // placed at 2.
    auto* shape = new ScreenShape(SHAPE_RECT, boxWidth - 2 * inset, boxHeight - 2 * inset);
    shape->setPositionMode(POSITION_TOPLEFT);
    shape->setPosition(inset, inset);
    return shape;
}

} // namespace

UIColorBox::UIColorBox(UIColorPicker* colorPicker, Color initialColor, double boxWidth, double boxHeight)
    : colorPicker(colorPicker)
{
    const String frameFile = UITheme::text("uiColorBoxFrameImage");
    const String bgFile = UITheme::text("uiColorBoxBgImage");
    const double inset = UITheme::number("uiColorBoxFrameInset");
    const UISkinInsets frameInsets = UITheme::skinInsets("uiColorBoxFrameImage");

    backgroundShape = swatchShape(inset, boxWidth, boxHeight);
    backgroundShape->loadTexture(bgFile);
    backgroundShape->processInputEvents = true;
    addChild(backgroundShape);
    backgroundShape->addEventListener(this, EVENT_MOUSEDOWN);

    colorShape = swatchShape(inset, boxWidth, boxHeight);
    addChild(colorShape);

    frameBox = new UIBox(
        frameFile, frameInsets.top, frameInsets.right, frameInsets.bottom, frameInsets.left, boxWidth, boxHeight);
    addChild(frameBox);

    if (colorPicker) {
        for (int code : {COLOR_PICKER_CHANGE, COLOR_PICKER_CANCEL})
            colorPicker->addEventListener(this, code);
    }

    width = boxWidth;
    height = boxHeight;
    showColor(initialColor);
}

UIColorBox::~UIColorBox()
{
    announceEnd();
}

void UIColorBox::showColor(Color color)
{
    selectedColor = color;
    if (colorShape)
        colorShape->setColor(color);
}

void UIColorBox::setBoxColor(Color color)
{
    // Reports nothing by itself. While following, the picker's change events come back through
    // handleEvent(), which reports them.
    showColor(color);
    if (isFollowingPicker())
        colorPicker->setPickerColor(color);
}

void UIColorBox::showColorPicker()
{
    if (!colorPicker)
        return;
    colorPicker->visible = true;
    colorPicker->enabled = true;
    // Both report to whoever listens to the picker, scripts too, which may delete this box or
    // the picker: each is checked again after each report.
    const Watched<UIColorBox> self(this);
    colorPicker->cancelColorListeners();
    if (!self || !colorPicker)
        return;
    // The cancel above has cleared followingPicker even if this box was the follower, so the
    // changes this call announces are not reported as choices made in the picker.
    colorPicker->setPickerColor(selectedColor);
    if (self && colorPicker)
        followingPicker = true;
}

void UIColorBox::handleEvent(Event* event)
{
    const int code = event->getEventCode();
    if (colorPicker && event->getDispatcher() == colorPicker) {
        // The picker's colour events have an empty type name; a typed event could carry the same
        // code with another meaning.
        if (event->getEventType().size() != 0)
            return;
        if (code == COLOR_PICKER_CHANGE && followingPicker) {
            showColor(colorPicker->getSelectedColor());
            dispatchOwnEvent(new UIEvent(), UIEVENT_CHANGE);
        } else if (code == COLOR_PICKER_CANCEL) {
            followingPicker = false;
        }
        return;
    }
    if (event->getDispatcher() == backgroundShape && code == EVENT_MOUSEDOWN)
        showColorPicker();
}

} // namespace Korvid
