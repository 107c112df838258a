/*
 * Checks how a scroll container ties its two bars to the position of its content. The wheel, a
 * dragged handle or a call moves a bar; at the next world.step() the bar's value v becomes a
 * content offset of v x (view - content), floored and never above 0, and the container reports one
 * EVENT_CHANGE. Enabling and disabling of bars is immediate, so those checks need no step. The
 * tests read the offset from the content entity itself, which the fixture holds and hands to the
 * container by pointer.
 */
#include "WidgetHarness.h"

#include "KorvUIHScrollBar.h"
#include "KorvUIScrollContainer.h"
#include "KorvUIVScrollBar.h"

#include <cmath>

using namespace Korvid;

namespace {

// A 100 x 100 view at (100, 100) over a content entity of the size given. The theme
// makes both bars 12 thick with a padding of 2; the vertical bar stands inside the view
// along its right edge (x 188 to 200 on the window).
class ScrollContainer : public KorvTest::WidgetTest {
protected:
    UIScrollContainer* make(double contentWidth, double contentHeight, bool hScroll = true, bool vScroll = true)
    {
        // The size has to be set before the container is built, because it decides there which
        // bars are enabled.
        content.setWidth(contentWidth);
        content.setHeight(contentHeight);
        auto* container = world.make<UIScrollContainer>(&content, hScroll, vScroll, 100, 100);
        container->setPosition(100, 100);
        recorder.listen(container, {EVENT_CHANGE});
        return container;
    }

    // The vertical bar's travel for a content of that height: the handle is the view's
    // share of the bar, at least 16 long.
    static double verticalTravel(double contentHeight) { return 100 - 4 - std::max(100 * (100 / contentHeight), 16.0); }

    int changes(UIScrollContainer* container) const { return recorder.count(container, EVENT_CHANGE); }
    double contentY() const { return content.getPosition2D().y; }

    ScreenEntity content;
};

TEST_F(ScrollContainer, ABarIsEnabledOnlyWhileItsContentDoesNotFit)
{
    struct Case {
        double width, height;
        bool horizontal, vertical;
    };
    // A content of exactly 100 fits and 101 does not. The vertical bar covers 12 units of the view
    // but takes no room from the content: at 100 x 333 the width still counts as fitting.
    const Case cases[] = {{80, 60, false, false}, {100, 100, false, false}, {100, 333, false, true},
        {250, 101, true, true}, {0, 0, false, false}};
    for (const Case& c : cases) {
        UIScrollContainer* container = make(c.width, c.height);
        EXPECT_EQ(container->getHScrollBar()->enabled, c.horizontal) << c.width;
        EXPECT_EQ(container->getVScrollBar()->enabled, c.vertical) << c.height;
        EXPECT_EQ(container->getVScrollWidth(), c.vertical ? 12 : 0) << c.height;
        EXPECT_EQ(container->getContentSize().x, c.width);
        // All rounds share one content entity and one place on the screen, so the old container
        // leaves before the next is made.
        world.screen->removeChild(container);
    }
}

TEST_F(ScrollContainer, BarsTheContainerWasBuiltWithoutStayDisabled)
{
    UIScrollContainer* container = make(500, 500, false, false);
    // The content outgrows the view in both directions, so only the constructor's two false flags
    // can keep the bars off.
    container->setContentSize(900, 900);
    EXPECT_FALSE(container->getHScrollBar()->enabled);
    EXPECT_FALSE(container->getVScrollBar()->enabled);
    world.wheelDown(130, 150, 1000);
    world.step();
    EXPECT_EQ(contentY(), 0) << "no vertical bar: the wheel does nothing";
}

TEST_F(ScrollContainer, TheWheelScrollsTheContentByWholePixels)
{
    UIScrollContainer* container = make(100, 333);
    const double travel = verticalTravel(333);
    world.wheelDown(130, 150, 1000);
    world.step();
    // One wheel turn moves the handle 5 units: 5 / 65.97 x -233 is about -17.66, floored to -18.
    EXPECT_EQ(contentY(), std::floor(5 / travel * (100 - 333)));
    EXPECT_EQ(changes(container), 1);

    // Over the bar both the container and the bar step it: one report of both steps.
    world.wheelDown(194, 150, 2000);
    world.step();
    // The two steps of 5 join the 5 from before, which makes 15 units and an offset of -53.
    EXPECT_EQ(contentY(), std::floor(15 / travel * (100 - 333)));
    EXPECT_EQ(changes(container), 2);

    world.wheelUp(130, 150, 3000);
    world.step();
    EXPECT_EQ(contentY(), std::floor(10 / travel * (100 - 333)));
}

TEST_F(ScrollContainer, DraggingTheVerticalHandleScrollsTheContent)
{
    make(100, 333);
    // x 194 is inside the bar's 188 to 200, and y 110 is bar y 10.5, on the handle's 2 to about
    // 32. The drag of 20 units gives about -70.64, floored to -71.
    world.drag(194, 110, 194, 130, 1000);
    world.step();
    EXPECT_EQ(contentY(), std::floor(20 / verticalTravel(333) * (100 - 333)));
    // The handle has moved by 20, so the second press has to follow it to y 130 to grab it again.
    world.drag(194, 130, 194, 400, 2000);
    world.step();
    EXPECT_EQ(contentY(), -233) << "the bottom of the content at the bottom of the view";
}

TEST_F(ScrollContainer, ScrollValuesAreClampedAndTheOffsetIsFloored)
{
    UIScrollContainer* container = make(300, 333);
    // Out-of-range arguments end at the nearest limit: -1 becomes 0 and 2 becomes 1.
    container->setScrollValue(-1, 2);
    world.step();
    EXPECT_EQ(container->getHScrollBar()->getScrollValue(), 0);
    EXPECT_EQ(container->getVScrollBar()->getScrollValue(), 1);
    EXPECT_EQ(contentY(), -233);
    EXPECT_EQ(content.getPosition2D().x, 0);

    container->setScrollValue(1, 0.5);
    world.step();
    EXPECT_EQ(contentY(), -117) << "0.5 x (100 - 333) = -116.5, floored";
    EXPECT_EQ(content.getPosition2D().x, -200);

    // These two calls are relative, unlike setScrollValue: 0.5 - 0.5 and 1 - 1 bring both values
    // to 0.
    container->scrollVertical(-0.5);
    container->scrollHorizontal(-1);
    world.step();
    EXPECT_EQ(contentY(), 0);
    EXPECT_EQ(content.getPosition2D().x, 0);
}

TEST_F(ScrollContainer, GrowingTheContentEnablesTheBarAndShrinkingItRewindsIt)
{
    UIScrollContainer* container = make(100, 50);
    container->setContentSize(100, 300);
    EXPECT_TRUE(container->getVScrollBar()->enabled);
    container->setScrollValue(0, 1);
    world.step();
    EXPECT_EQ(contentY(), -200);

    // The bar is switched off at once, but the value and the offset go back to 0 only with the
    // step below.
    container->setContentSize(100, 50);
    EXPECT_FALSE(container->getVScrollBar()->enabled);
    world.step();
    EXPECT_EQ(container->getVScrollBar()->getScrollValue(), 0);
    EXPECT_EQ(contentY(), 0);
}

TEST_F(ScrollContainer, ContentSmallerThanTheViewStaysAtTheTopLeft)
{
    UIScrollContainer* container = make(60, 40);
    // At value 1 the plain formula gives 1 x (100 - 40) = 60, which would push the content down
    // inside the view.
    container->getVScrollBar()->scrollTo(1);
    world.step(2);
    EXPECT_EQ(contentY(), 0) << "the positive offset is clamped";
}

TEST_F(ScrollContainer, TheContentIsClippedToTheView)
{
    make(100, 333);
    world.step();
    EXPECT_TRUE(content.enableScissor);
    // The scissor box is in window coordinates and matches the container's position, not the
    // content's own offset.
    EXPECT_EQ(content.scissorBox.x, 100);
    EXPECT_EQ(content.scissorBox.y, 100);
    EXPECT_EQ(content.scissorBox.w, 100);
    EXPECT_EQ(content.scissorBox.h, 100);
    EXPECT_EQ(content.getPositionMode(), POSITION_TOPLEFT);
}

TEST_F(ScrollContainer, ResizeMovesTheVerticalBarToTheNewEdge)
{
    UIScrollContainer* container = make(100, 333);
    container->Resize(150, 80);
    UIVScrollBar* bar = container->getVScrollBar();
    // The new width less the bar's thickness: 150 - 12 = 138.
    EXPECT_EQ(bar->getPosition2D().x, 138);
    EXPECT_EQ(bar->getHeight(), 80);
    EXPECT_EQ(container->getHScrollBar()->getPosition2D().y, 102) << "the horizontal bar stays";
    EXPECT_EQ(container->getHScrollBar()->getWidth(), 100);
    // The bars follow Resize at once; the content's scissor box is checked after an update.
    world.step();
    EXPECT_EQ(content.scissorBox.w, 150);
    EXPECT_EQ(content.scissorBox.h, 80);
}

TEST_F(ScrollContainer, AnEmptyContentGivesNoUndefinedPositionsAndNoReports)
{
    UIScrollContainer* container = make(0, 0);
    // With a size of 0 the view's share of the content is 100 / 0, so infinity or NaN could reach
    // the handles. The offset would be 1 x (100 - 0) = 100 and has to be held at 0.
    container->setScrollValue(1, 1);
    world.step(4);
    for (ScreenEntity* bar : {static_cast<ScreenEntity*>(container->getVScrollBar()),
             static_cast<ScreenEntity*>(container->getHScrollBar())}) {
        const ScreenEntity* handle = KorvTest::part(bar, 1);
        EXPECT_TRUE(std::isfinite(handle->getPosition2D().x));
        EXPECT_TRUE(std::isfinite(handle->getPosition2D().y));
        EXPECT_TRUE(std::isfinite(handle->getWidth()));
    }
    EXPECT_EQ(contentY(), 0);
    EXPECT_EQ(content.getPosition2D().x, 0);
    // Reports caused by setScrollValue are allowed; what must stay silent are the updates after
    // the bars have settled.
    recorder.clear();
    world.step(4);
    EXPECT_TRUE(recorder.events.empty()) << "nothing reported frame after frame";
}

} // namespace
