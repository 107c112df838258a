#include "KorvUIVScrollBar.h"

#include "KorvUIBox.h"

#include <algorithm>

namespace Korvid {

UIVScrollBar::UIVScrollBar(double barWidth, double barHeight, double initialRatio)
    : UIScrollBar(Axis::Vertical, barWidth, barHeight, initialRatio)
{
    setHitbox(barWidth, barHeight);
}

void UIVScrollBar::scrollUpOneTick()
{
    setHandlePosition(std::max(handlePosition() - TICK, padding));
}

void UIVScrollBar::scrollDownOneTick()
{
    setHandlePosition(std::min(handlePosition() + TICK, padding + travel));
}

void UIVScrollBar::onMouseWheelUp(double, double)
{
    scrollUpOneTick();
}

void UIVScrollBar::onMouseWheelDown(double, double)
{
    scrollDownOneTick();
}

void UIVScrollBar::Resize(int newHeight)
{
    const double h = newHeight;
    if (bgBox)
        bgBox->resizeBox(width, h);
    setHitbox(width, h);
    height = h;
    // The top-left placement depends on the height: a stale matrix would draw and hit-test
    // the bar away from where it stands.
    rebuildTransformMatrix();
    travel = h - 2 * padding - handleSize;
    setDragLimitsToTravel();
}

} // namespace Korvid
