/*
 * Shows one of two images for the checked state and flips it when the unchecked image or the
 * caption is pressed. The handler goes through changeCheck, which updates the state and then sends
 * UIEVENT_CHANGE. Setting the state through setChecked sends no event.
 */
#include "KorvUICheckBox.h"

#include "KorvInputEvent.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvUIEvent.h"
#include "KorvUITheme.h"

namespace Korvid {

UICheckBox::UICheckBox(const String& caption, bool isChecked)
    : checked(isChecked)
{
    const String fontName = UITheme::text("uiCheckBoxFont");
    const int fontSize = UITheme::fontSize("uiCheckBoxFontSize");
    const String checkedFile = UITheme::text("uiCheckBoxCheckedImage");
    const String uncheckedFile = UITheme::text("uiCheckBoxUncheckedImage");
    const double labelOffsetX = UITheme::number("uiCheckBoxLabelOffsetX");
    const double labelOffsetY = UITheme::number("uiCheckBoxLabelOffsetY");

    checkedImage = new ScreenImage(checkedFile);
    uncheckedImage = new ScreenImage(uncheckedFile);
    // Both images must exist by now, since setChecked skips missing ones and would leave their
    // visibility unset.
    setChecked(isChecked);

    captionLabel = new ScreenLabel(caption, fontSize, fontName, 0, false);
    addChild(captionLabel);
    // The caption starts after the image: one 16 wide with an offset of 4 puts it at x = 20. A
    // caption 50 wide then makes the whole width 70 below.
    captionLabel->setPosition(checkedImage->getWidth() + labelOffsetX, labelOffsetY);
    addChild(uncheckedImage);
    addChild(checkedImage);
    captionLabel->setColor(UITheme::color("uiDefaultFontColor"));

    for (int code : {EVENT_MOUSEOVER, EVENT_MOUSEOUT, EVENT_MOUSEUP, EVENT_MOUSEDOWN})
        uncheckedImage->addEventListener(this, code);
    uncheckedImage->processInputEvents = true;
    captionLabel->addEventListener(this, EVENT_MOUSEDOWN);
    captionLabel->processInputEvents = true;

    height = uncheckedImage->getHeight();
    width = labelOffsetX + uncheckedImage->getWidth() + captionLabel->getWidth();
}

UICheckBox::~UICheckBox()
{
    announceEnd();
}

void UICheckBox::setChecked(bool value)
{
    checked = value;
    // Exactly one image shows while both exist. Either may be gone, and the state is still kept.
    if (checkedImage)
        checkedImage->visible = checked;
    if (uncheckedImage)
        uncheckedImage->visible = !checked;
}

void UICheckBox::changeCheck()
{
    // The state changes first, so listeners of the event already see the new value.
    setChecked(!checked);
    dispatchOwnEvent(new UIEvent(), UIEVENT_CHANGE);
}

String UICheckBox::getCaptionLabel() const
{
    return captionLabel ? captionLabel->getText() : String();
}

void UICheckBox::handleEvent(Event* event)
{
    const EventDispatcher* source = event->getDispatcher();
    // Reacts to the press, not to a full click. The other codes subscribed on the image arrive
    // here too and are ignored.
    if (event->getEventCode() == EVENT_MOUSEDOWN && (source == uncheckedImage || source == captionLabel))
        changeCheck();
}

} // namespace Korvid
