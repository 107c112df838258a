/*
 * Turns the values of two scroll bars into an offset of the content, 0 or negative on each axis,
 * and clips the content to the view. The scrolling calls only move the bars; a bar reports at its
 * own update, and handleEvent then moves the content. Size changes pass through followRatio, which
 * fits the handles and switches the bars. The content's size is read once, at construction; later
 * sizes must come through setContentSize.
 */
#include "KorvUIScrollContainer.h"

#include "KorvEvent.h"
#include "KorvUIHScrollBar.h"
#include "KorvUITheme.h"
#include "KorvUIVScrollBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvid {

UIScrollContainer::UIScrollContainer(
    ScreenEntity* scrolled, bool hScroll, bool vScroll, double viewWidth, double viewHeight)
    : content(scrolled)
    , hasHScrollBar(hScroll)
    , hasVScrollBar(vScroll)
{
    content->setPositionMode(POSITION_TOPLEFT);
    content->rebuildTransformMatrix();
    width = viewWidth;
    height = viewHeight;
    setHitbox(viewWidth, viewHeight);

    const double panePadding = UITheme::number("uiScrollPanePadding");
    defaultScrollSize = UITheme::number("uiScrollDefaultSize");

    addChild(content);
    content->enableScissor = true;

    vScrollBar = new UIVScrollBar(defaultScrollSize, height, height / content->getHeight());
    addChild(vScrollBar);
    vScrollBar->addEventListener(this, EVENT_CHANGE);
    vScrollBar->blockMouseInput = true;
    vScrollBar->processInputEvents = true;
    vScrollBar->enabled = vScroll;

    hScrollBar = new UIHScrollBar(width, defaultScrollSize, width / content->getWidth());
    addChild(hScrollBar);
    hScrollBar->setPosition(0, height + panePadding);
    hScrollBar->addEventListener(this, EVENT_CHANGE);
    hScrollBar->enabled = hScroll;

    // Replaces the ratios the bars were built with, which left out the content's scale: a height
    // of 400 at scale 0.5 counts as 200.
    setContentSize(content->getWidth() * content->getScale().x, content->getHeight() * content->getScale().y);
    // The size is unchanged, but this call is what places the vertical bar at the right edge.
    Resize(width, height);
    processInputEvents = true;
}

UIScrollContainer::~UIScrollContainer()
{
    announceEnd();
}

template <typename Bar>
void UIScrollContainer::followRatio(Bar* bar, double ratio, bool built)
{
    if (!bar)
        return;
    // Done while the bar still has its former enabled state, on which pulling back a handle beyond
    // the new end depends. A view of 100 over a content of 400 gives 0.25 and an enabled bar; over
    // a content of 100 it gives 1, which already counts as fitting.
    bar->setHandleRatio(ratio);
    if (!built)
        return;
    // A content size of 0 gives a ratio that is infinite (or undefined for an empty view): the
    // content fits either way.
    if (ratio < 1) {
        bar->enabled = true;
    } else {
        bar->enabled = false;
        bar->scrollTo(0);
    }
}

void UIScrollContainer::setContentSize(double newWidth, double newHeight)
{
    contentWidth = newWidth;
    contentHeight = newHeight;
    followRatio(vScrollBar.get(), height / newHeight, hasVScrollBar);
    followRatio(hScrollBar.get(), width / newWidth, hasHScrollBar);
}

double UIScrollContainer::getVScrollWidth() const
{
    return vScrollBar && vScrollBar->enabled ? vScrollBar->getWidth() : 0;
}

void UIScrollContainer::setScrollValue(double xScroll, double yScroll)
{
    // Clamped here because scrollTo accepts any fraction and would put the handle beyond its
    // travel until the bar's next update.
    if (hScrollBar)
        hScrollBar->scrollTo(std::clamp(xScroll, 0.0, 1.0));
    if (vScrollBar)
        vScrollBar->scrollTo(std::clamp(yScroll, 0.0, 1.0));
}

void UIScrollContainer::scrollHorizontal(double amount)
{
    if (hScrollBar)
        hScrollBar->Scroll(amount);
}

void UIScrollContainer::scrollVertical(double amount)
{
    if (vScrollBar)
        vScrollBar->Scroll(amount);
}

void UIScrollContainer::Resize(double newWidth, double newHeight)
{
    width = newWidth;
    height = newHeight;
    setHitbox(newWidth, newHeight);
    if (vScrollBar) {
        // A height beyond the bar's int range (or not a number) leaves the bar none.
        const double barHeight = std::trunc(newHeight);
        vScrollBar->Resize(std::fabs(barHeight) <= std::numeric_limits<int>::max() ? static_cast<int>(barHeight) : 0);
    }
    // Runs after the view and the vertical bar have their new sizes, since the ratios divide the
    // view's size and the handle's length is a share of the bar's.
    setContentSize(contentWidth, contentHeight);
    if (vScrollBar)
        vScrollBar->setPosition(newWidth - vScrollBar->getWidth(), 0);
    dirtyMatrix(true);
}

void UIScrollContainer::Update()
{
    if (!content)
        return;
    // The clip box is set from the screen position, so it is renewed at every update to follow a
    // container that has moved.
    const Vector2 at = getScreenPosition();
    content->scissorBox.setRect(at.x, at.y, width, height);
}

void UIScrollContainer::handleEvent(Event* event)
{
    if (event->getEventCode() != EVENT_CHANGE || !content)
        return;
    if (vScrollBar && event->getDispatcher() == vScrollBar) {
        // A view of 100, a content of 400 and a value of 0.5 give 0.5 * -300 = -150. Floor keeps
        // the offset whole. For a content smaller than the view the product is positive, and the
        // min below holds the content at 0 instead of pushing it down.
        const double y = std::floor(vScrollBar->getScrollValue() * (height - contentHeight));
        content->setPositionY(std::min(y, 0.0));
    } else if (hScrollBar && event->getDispatcher() == hScrollBar) {
        const double x = std::floor(hScrollBar->getScrollValue() * (width - contentWidth));
        content->setPositionX(std::min(x, 0.0));
    } else {
        // A change from any other source moves nothing and is not passed on.
        return;
    }
    // Sent after the move, so listeners find the content in its new place.
    dispatchOwnEvent(new Event(), EVENT_CHANGE);
}

void UIScrollContainer::onMouseWheelUp(double, double)
{
    // Without the enabled check the wheel could scroll a content that already fits.
    if (vScrollBar && vScrollBar->enabled)
        vScrollBar->scrollUpOneTick();
}

void UIScrollContainer::onMouseWheelDown(double, double)
{
    if (vScrollBar && vScrollBar->enabled)
        vScrollBar->scrollDownOneTick();
}

} // namespace Korvid
