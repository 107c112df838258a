/*
 * Drives the horizontal and vertical scroll bars with mouse input and direct calls, and checks
 * handle position, value and EVENT_CHANGE reports. The tests rest on one rule: input and calls
 * move the handle at once, while the value and the report follow at the next world.step() if the
 * handle has moved. So a test acts, checks the handle, steps, and only then checks the value and
 * the count. The value is the handle's distance from the padding divided by the travel, which is
 * the bar's length less both paddings and the handle.
 */
#include "WidgetHarness.h"

#include "KorvConfig.h"
#include "KorvCoreServices.h"
#include "KorvUIHScrollBar.h"
#include "KorvUITheme.h"
#include "KorvUIVScrollBar.h"

#include <cmath>

using namespace Korvid;

namespace {

// The bars' parts, in the order they add them.
enum BarPart : unsigned { TRACK = 0, HANDLE = 1 };

ScreenEntity* handleOf(ScreenEntity* bar)
{
    // The part is found by child index, so this holds only while a bar adds its track first and
    // its handle second.
    return KorvTest::part(bar, HANDLE);
}

// Bars at (100, 100) that take input. The theme gives a padding of 2 and a smallest
// handle of 16. The screen's root shifts what it routes by half a unit, so a press at
// window x lands at bar x (x - 100 + 0.5).
class ScrollBar : public KorvTest::WidgetTest {
protected:
    template <typename Bar>
    Bar* make(double width, double height, double ratio)
    {
        auto* bar = world.make<Bar>(width, height, ratio);
        bar->setPosition(100, 100);
        // A bar with this off ignores clicks and drags, so the mouse tests depend on it.
        bar->processInputEvents = true;
        // Listening starts once the bar is built and placed; earlier events are not in the counts.
        recorder.listen(bar, {EVENT_CHANGE});
        return bar;
    }

    int changes(ScreenEntity* bar) const { return recorder.count(bar, EVENT_CHANGE); }
    // Positions are relative to the bar, so a handle at the start reads 2, the padding, and not a
    // window coordinate.
    static double handleX(ScreenEntity* bar) { return handleOf(bar)->getPosition2D().x; }
    static double handleY(ScreenEntity* bar) { return handleOf(bar)->getPosition2D().y; }
};

TEST_F(ScrollBar, ANewBarIsAtZeroAndReportsNothing)
{
    auto* horizontal = make<UIHScrollBar>(200, 12, 0.25);
    auto* vertical = make<UIVScrollBar>(12, 200, 0.25);
    world.step(3);
    EXPECT_EQ(horizontal->getScrollValue(), 0);
    EXPECT_EQ(vertical->getScrollValue(), 0);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(handleX(horizontal), 2);
    // The ratio applies to the bar's full length, 0.25 x 200 = 50, not to the 196 inside the
    // padding. The thickness does lose the padding: 12 - 2 x 2 = 8.
    EXPECT_EQ(handleOf(horizontal)->getWidth(), 50);
    EXPECT_EQ(handleOf(horizontal)->getHeight(), 8);
    EXPECT_EQ(handleOf(vertical)->getHeight(), 50);
    EXPECT_EQ(handleOf(vertical)->getWidth(), 8);
}

TEST_F(ScrollBar, HandleLengthFollowsTheRatioWithinItsLimits)
{
    struct Case {
        double ratio;
        double handle;
    };
    // 0.5 x 200 is 100. A ratio of 2 counts as 1 and gives the whole 200, as infinity and NaN do
    // too, and 0.01 x 200 = 2 is raised to the smallest handle of 16.
    const Case cases[] = {{0.5, 100}, {2, 200}, {0.01, 16}, {INFINITY, 200}, {NAN, 200}};
    for (const Case& c : cases) {
        UIHScrollBar bar(200, 12, c.ratio);
        EXPECT_EQ(handleOf(&bar)->getWidth(), c.handle) << c.ratio;
    }
    UIHScrollBar bar(200, 12, 0.5);
    bar.setHandleRatio(2);
    EXPECT_EQ(handleOf(&bar)->getWidth(), 400) << "setHandleRatio does not limit the ratio";
}

TEST_F(ScrollBar, DraggingTheHandleTracksTheValue)
{
    auto* bar = make<UIHScrollBar>(200, 12, 0.25); // travel 146
    // The press lands at bar x 20.5, inside the handle's 2 to 52, so it grabs the handle instead
    // of jumping it. The half unit cancels out in a drag: only 193 - 120 = 73 counts.
    world.drag(120, 106, 193, 106, 1000);
    EXPECT_EQ(handleX(bar), 2 + 73);
    EXPECT_EQ(changes(bar), 0) << "the value follows at the next update";
    world.step();
    EXPECT_DOUBLE_EQ(bar->getScrollValue(), 73 / 146.0);
    EXPECT_EQ(changes(bar), 1);

    // The handle now spans 75 to 125, so the press at bar x 93.5 grabs it again. The mouse moves
    // 707 units but only 73 of travel are left.
    world.drag(193, 106, 900, 106, 2000);
    EXPECT_EQ(handleX(bar), 2 + 146) << "the drag stops at the end of the travel";
    world.step();
    EXPECT_EQ(bar->getScrollValue(), 1);
    world.moveTo(150, 106, 3000);
    world.step();
    EXPECT_EQ(bar->getScrollValue(), 1) << "the release ended the drag";
    EXPECT_EQ(changes(bar), 2);
}

TEST_F(ScrollBar, DraggingTheVerticalHandleTracksTheValue)
{
    auto* bar = make<UIVScrollBar>(12, 200, 0.25);
    world.drag(106, 120, 106, 149, 1000);
    world.step();
    EXPECT_DOUBLE_EQ(bar->getScrollValue(), 29 / 146.0);
    EXPECT_EQ(handleX(bar), 2) << "only y moves";
}

TEST_F(ScrollBar, TrackPressesJumpTheHandlePastThePressAndStopAtTheEnds)
{
    // Horizontal: a press beyond the handle puts its start one handle length past the
    // press; a press before it puts its start one length before the press.
    auto* horizontal = make<UIHScrollBar>(400, 12, 0.125); // handle 50, travel 346
    // The press is at bar x 60.5, beyond the handle's end at 52.
    world.click(160, 106, 1000);
    EXPECT_EQ(handleX(horizontal), 60.5 + 50);
    world.step();
    EXPECT_DOUBLE_EQ(horizontal->getScrollValue(), (110.5 - 2) / 346);
    // 300.5 + 50 = 350.5 would pass the last position, 2 + 346 = 348.
    world.click(400, 106, 2000);
    EXPECT_EQ(handleX(horizontal), 348) << "stopped at the end of the travel";
    world.click(200, 106, 3000);
    EXPECT_EQ(handleX(horizontal), 100.5 - 50);
    // The handle starts at 50.5, so bar x 10.5 lies before it, and 10.5 - 50 is cut to the
    // padding.
    world.click(110, 106, 4000);
    EXPECT_EQ(handleX(horizontal), 2) << "stopped at the start";
    world.step();
    // The first step reported one click; the three clicks since then share the second report.
    EXPECT_EQ(changes(horizontal), 2) << "one report for each update that found the handle moved";
    world.click(101, 106, 5000);
    world.step();
    EXPECT_EQ(changes(horizontal), 2) << "a press that cannot move the handle reports nothing";

    // Vertical: half a handle length.
    auto* vertical = make<UIVScrollBar>(12, 400, 0.125);
    vertical->setPosition(600, 100);
    // Bar y 100.5 is beyond the handle. The next two presses fall before it: 40.5 against a start
    // of 125.5, then 10.5 against 15.5.
    world.click(606, 200, 6000);
    EXPECT_EQ(handleY(vertical), 100.5 + 25);
    world.click(606, 140, 7000);
    EXPECT_EQ(handleY(vertical), 40.5 - 25);
    world.click(606, 110, 8000);
    EXPECT_EQ(handleY(vertical), 2) << "stopped at the start";
}

TEST_F(ScrollBar, ABarWhoseOwnerKeepsItsInputOffIgnoresTheMouse)
{
    auto* bar = make<UIHScrollBar>(200, 12, 0.25);
    bar->processInputEvents = false;
    world.click(250, 106, 1000);
    world.drag(120, 106, 190, 106, 2000);
    EXPECT_EQ(handleX(bar), 2);
}

TEST_F(ScrollBar, TheWheelStepsTheVerticalBarFiveUnitsWithinTheTravel)
{
    auto* bar = make<UIVScrollBar>(12, 100, 0.5); // handle 50, travel 46
    world.wheelDown(106, 150, 1000);
    EXPECT_EQ(handleY(bar), 7);
    world.step();
    EXPECT_DOUBLE_EQ(bar->getScrollValue(), 5 / 46.0);

    // Puts the handle at 2 + 43 = 45, three units short of its last position, 48, so that a full
    // wheel step of 5 cannot fit.
    bar->scrollTo(43 / 46.0);
    world.step();
    world.wheelDown(106, 150, 2000);
    EXPECT_EQ(handleY(bar), 48) << "only the 3 units left";
    world.step();
    EXPECT_EQ(bar->getScrollValue(), 1);

    bar->scrollTo(0);
    world.step();
    // Drops the reports of the moves so far, so that the count below covers the wheel turn alone.
    recorder.clear();
    world.wheelUp(106, 150, 3000);
    world.step();
    EXPECT_EQ(handleY(bar), 2);
    EXPECT_EQ(changes(bar), 0) << "a wheel turn up at the top reports nothing";

    world.wheelDown(300, 300, 4000);
    EXPECT_EQ(handleY(bar), 2) << "the wheel away from the bar";
}

TEST_F(ScrollBar, ScrollToBeyondTheEndReportsTwiceAndSettlesAtOne)
{
    auto* bar = make<UIHScrollBar>(200, 12, 0.25);
    // scrollTo does not limit its argument: the handle stands at 221, outside the bar, until the
    // next update pulls it back to 148.
    bar->scrollTo(1.5);
    EXPECT_EQ(handleX(bar), 2 + 1.5 * 146);
    world.step();
    EXPECT_EQ(bar->getScrollValue(), 1);
    EXPECT_EQ(handleX(bar), 148);
    EXPECT_EQ(changes(bar), 1);
    world.step();
    EXPECT_EQ(changes(bar), 2) << "the clamp moved the handle once more";
    world.step(3);
    EXPECT_EQ(changes(bar), 2);
    EXPECT_EQ(bar->getScrollValue(), 1);
}

TEST_F(ScrollBar, MovesBetweenTwoUpdatesAreReportedOnceAndDoNotAddUp)
{
    auto* bar = make<UIHScrollBar>(200, 12, 0.25);
    bar->scrollTo(0.5);
    bar->scrollTo(0.5);
    world.step();
    EXPECT_EQ(changes(bar), 1);
    bar->scrollTo(0.5);
    world.step();
    EXPECT_EQ(changes(bar), 1) << "the handle did not move";

    // Scroll adds to the value of the last update, not to the handle's position. Both calls
    // therefore start from 0.5 and aim at 0.75; adding up would have given 1.
    bar->Scroll(0.25);
    bar->Scroll(0.25);
    world.step();
    EXPECT_DOUBLE_EQ(bar->getScrollValue(), 0.75);
}

TEST_F(ScrollBar, RaisingTheRatioPullsAnEnabledHandleBackToTheNewEnd)
{
    auto* enabledBar = make<UIHScrollBar>(200, 12, 0.25);
    auto* disabledBar = make<UIHScrollBar>(200, 12, 0.25);
    for (UIHScrollBar* bar : {enabledBar, disabledBar})
        bar->scrollTo(1);
    world.step();
    disabledBar->enabled = false;
    recorder.clear();

    // The new last position is 2 + 96 = 98, so the handle at 148 is pulled back at once, without
    // waiting for an update.
    enabledBar->setHandleRatio(0.5); // handle 100, travel 96
    disabledBar->setHandleRatio(0.5);
    EXPECT_EQ(handleX(enabledBar), 98);
    EXPECT_EQ(handleX(disabledBar), 148);
    world.step();
    EXPECT_NEAR(enabledBar->getScrollValue(), 1, 1e-12);
    // The value is 1 before and after; the report comes from the handle having moved, not from a
    // changed value.
    EXPECT_EQ(changes(enabledBar), 1);
    EXPECT_EQ(changes(disabledBar), 0);

    enabledBar->setHandleRatio(0.25);
    world.step();
    EXPECT_EQ(handleX(enabledBar), 98) << "a longer travel leaves the handle";
    EXPECT_EQ(changes(enabledBar), 1);
}

TEST_F(ScrollBar, ResizingTheVerticalBarKeepsHandleAndValueAndLengthensTheDrag)
{
    auto* bar = make<UIVScrollBar>(12, 100, 0.5); // travel 46
    bar->scrollTo(1);
    world.step();
    recorder.clear();
    // Resize leaves the handle 50 long, although the ratio of 0.5 would make it 100 on the new
    // length. Hence a travel of 200 - 4 - 50 = 146.
    bar->Resize(200); // travel 146
    world.step();
    EXPECT_EQ(handleY(bar), 48);
    // The handle's 46 of 146 would now read about 0.32, but the value is worked out again only
    // once the handle moves.
    EXPECT_EQ(bar->getScrollValue(), 1);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(bar->getHeight(), 200);
    EXPECT_EQ(bar->getHitbox().h, 200);
    EXPECT_EQ(KorvTest::part(bar, TRACK)->getHeight(), 200);

    // Bar y 70.5 is on the handle's 48 to 98. Moving it by 60 gives 108, and the value now uses
    // the longer travel.
    world.drag(106, 170, 106, 230, 1000);
    world.step();
    EXPECT_EQ(handleY(bar), 108);
    EXPECT_DOUBLE_EQ(bar->getScrollValue(), 106 / 146.0);
}

TEST_F(ScrollBar, ABarWithoutTravelStaysAtZeroAndReportsOnce)
{
    // A handle that fills the space inside the padding leaves no travel: the value
    // would be 0 / 0.
    CoreServices::getInstance()->getConfig()->setNumericValue(UITheme::NAMESPACE, "uiScrollHandleMinSize", 0);
    auto* bar = make<UIVScrollBar>(12, 100, 0.5);
    bar->scrollTo(1);
    world.step();
    bar->setHandleRatio(0.96); // handle 96: travel 0
    bar->enabled = false; // keeps the handle where it stood
    bar->setHandleRatio(0.96);
    recorder.clear();
    bar->scrollTo(0.5);
    // Moves the handle directly to 28 units past the start of a travel of 0, where a plain
    // division would give infinity. The update must answer with 0 and put the handle back at 2.
    handleOf(bar)->setPositionY(30);
    // Five updates show that putting the handle back is not reported again.
    world.step(5);
    EXPECT_EQ(bar->getScrollValue(), 0);
    EXPECT_FALSE(std::isnan(handleY(bar)));
    EXPECT_EQ(handleY(bar), 2);
    EXPECT_EQ(changes(bar), 1);
}

} // namespace
