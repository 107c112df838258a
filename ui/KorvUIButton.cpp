/*
 * Turns mouse events on the normal skin into focus, a pressed look and a click. The constructor
 * reads the theme, so that must be loaded first, and subscribes the button to its skin. The
 * pressed flag links the handler's cases: a press sets it, and leaving or releasing clears it.
 * Update separately swaps the two skins by focus.
 */
#include "KorvUIButton.h"

#include "KorvInputEvent.h"
#include "KorvScreenLabel.h"
#include "KorvUIBox.h"
#include "KorvUIEvent.h"
#include "KorvUITheme.h"

#include <cmath>
#include <utility>

namespace Korvid {

UIButton::UIButton(const String& text, double buttonWidth, double buttonHeight)
{
    const String fontName = UITheme::text("uiDefaultFontName");
    const int fontSize = UITheme::fontSize("uiButtonFontSize");
    const UISkinInsets insets = UITheme::skinInsets("uiButtonSkin");
    const double labelOffsetX = UITheme::number("uiButtonLabelOffsetX");
    const double labelOffsetY = UITheme::number("uiButtonLabelOffsetY");
    const String skin = UITheme::text("uiButtonSkin");
    const String focusedSkin = UITheme::text("uiButtonFocusedSkin");
    const Color fontColor = UITheme::color("uiButtonFontColor");

    skinBox = new UIBox(skin, insets.top, insets.right, insets.bottom, insets.left, buttonWidth, buttonHeight);
    skinBox->blockMouseInput = true;
    focusedSkinBox =
        new UIBox(focusedSkin, insets.top, insets.right, insets.bottom, insets.left, buttonWidth, buttonHeight);
    blockMouseInput = true;
    addChild(skinBox);
    addChild(focusedSkinBox);
    focusedSkinBox->visible = false;

    for (int code : {EVENT_MOUSEOVER, EVENT_MOUSEOUT, EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE, EVENT_MOUSEDOWN})
        skinBox->addEventListener(this, code);

    captionLabel = new ScreenLabel(text, fontSize, fontName, 0, false);
    captionLabel->setColor(fontColor);
    addChild(captionLabel);
    // Rounding down keeps the centring on a whole pixel: a caption 37 wide in a button of 100
    // gives 31, plus the theme's offset. The result is stored as the rest position that the
    // pressed look returns to.
    labelX = std::floor((buttonWidth - captionLabel->getWidth()) * 0.5) + labelOffsetX;
    labelY = labelOffsetY;
    captionLabel->setPosition(labelX, labelY);

    width = buttonWidth;
    height = buttonHeight;
    focusable = true;
    // A box takes no input by itself, and without this the handlers registered above would get no
    // presses.
    skinBox->processInputEvents = true;
}

UIButton::~UIButton()
{
    announceEnd();
}

void UIButton::Update()
{
    if (focusedSkinBox)
        focusedSkinBox->visible = hasFocus;
    if (skinBox)
        skinBox->visible = !hasFocus;
}

void UIButton::showPressed()
{
    // Measured from the stored rest position, so repeated presses do not add up.
    if (captionLabel)
        captionLabel->setPosition(labelX + 1, labelY + 1);
    if (skinBox)
        skinBox->setPosition(1, 1);
}

void UIButton::showReleased()
{
    if (captionLabel)
        captionLabel->setPosition(labelX, labelY);
    if (skinBox)
        skinBox->setPosition(0, 0);
}

void UIButton::handleEvent(Event* event)
{
    if (event->getDispatcher() != skinBox)
        return;
    switch (event->getEventCode()) {
    case EVENT_MOUSEDOWN:
        pressed = true;
        // The cast gives null for a button without a parent or with one of another kind, and the
        // press then goes on without a focus change.
        if (auto* parent = dynamic_cast<ScreenEntity*>(getParentEntity()))
            parent->focusChild(this);
        showPressed();
        break;
    case EVENT_MOUSEUP:
        showReleased();
        // The flag is cleared before the listeners run, and no member is touched after the
        // dispatch. A release without an earlier press here sends no click.
        if (std::exchange(pressed, false))
            dispatchOwnEvent(new UIEvent(), UIEVENT_CLICK);
        break;
    case EVENT_MOUSEOUT:
        showReleased();
        // Leaving gives up the click, even if the pointer comes back before the release.
        pressed = false;
        break;
    case EVENT_MOUSEUP_OUTSIDE:
        showReleased();
        break;
    default:
        break;
    }
}

} // namespace Korvid
