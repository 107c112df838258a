/*
 * Gives widgets top-left positioning, input processing and a resize that keeps size and hitbox
 * equal.
 */
#include "KorvUIElement.h"

namespace Korvid {

UIElement::UIElement()
{
    setPositionMode(POSITION_TOPLEFT);
    processInputEvents = true;
}

void UIElement::Resize(double newWidth, double newHeight)
{
    width = newWidth;
    height = newHeight;
    setHitbox(newWidth, newHeight);
}

} // namespace Korvid
