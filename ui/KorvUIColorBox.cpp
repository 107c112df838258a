#include "KorvUIColorBox.h"

#include "KorvInputEvent.h"
#include "KorvScreenShape.h"
#include "KorvUIBox.h"
#include "KorvUIColorPicker.h"
#include "KorvUIDeferredDeletion.h"
#include "KorvUIEvent.h"
#include "KorvUITheme.h"

namespace Korvid {

namespace {

ScreenShape* swatchShape(double inset, double boxWidth, double boxHeight)
{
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

    for (int code : {int(COLOR_PICKER_CHANGE), int(COLOR_PICKER_CANCEL), int(EVENT_DISPATCHER_DESTROYED)})
        colorPicker->addEventListener(this, code);

    width = boxWidth;
    height = boxHeight;
    showColor(initialColor);
}

UIColorBox::~UIColorBox()
{
    forgetPicker();
    delete backgroundShape;
    delete colorShape;
    delete frameBox;
}

void UIColorBox::forgetPicker()
{
    if (colorPicker)
        colorPicker->removeAllHandlersForListener(this);
    colorPicker = nullptr;
    followingPicker = false;
}

void UIColorBox::showColor(Color color)
{
    selectedColor = color;
    colorShape->setColor(color);
}

void UIColorBox::setBoxColor(Color color)
{
    showColor(color);
    if (followingPicker)
        colorPicker->setPickerColor(color);
}

void UIColorBox::showColorPicker()
{
    if (!colorPicker)
        return;
    colorPicker->visible = true;
    colorPicker->enabled = true;
    colorPicker->cancelColorListeners();
    colorPicker->setPickerColor(selectedColor);
    followingPicker = true;
}

void UIColorBox::handleEvent(Event* event)
{
    const int code = event->getEventCode();
    if (colorPicker && event->getDispatcher() == colorPicker) {
        if (code == EVENT_DISPATCHER_DESTROYED) {
            colorPicker = nullptr;
            followingPicker = false;
        } else if (event->getEventType().size() == 0 && code == COLOR_PICKER_CHANGE && followingPicker) {
            showColor(colorPicker->getSelectedColor());
            UIDeferredDeletion::dispatchFrom(this, new UIEvent(), UIEVENT_CHANGE);
        } else if (event->getEventType().size() == 0 && code == COLOR_PICKER_CANCEL) {
            followingPicker = false;
        }
        return;
    }
    if (event->getDispatcher() == backgroundShape && code == EVENT_MOUSEDOWN)
        showColorPicker();
}

} // namespace Korvid
