/*
 * Sets a slider from code and with the mouse, and compares the grip's place, the value and the
 * number of change events. Mouse movement changes the value at once but is reported in the frame,
 * so the tests step the world before counting. With a range of 100 on a track 200 long the value
 * is half the grip's x, and many checks lean on that.
 */
#include "WidgetHarness.h"

#include "KorvUIEvent.h"
#include "KorvUIHSlider.h"

#include <cmath>

using namespace Korvid;

namespace {

using KorvTest::part;

// The slider's parts, in the order it adds them.
enum SliderPart : unsigned { TRACK = 0, TRACK_AREA = 1, GRIP = 2 };

// A slider from 0 to 100 on a track 200 long at (100, 100). With the default theme the
// track is 6 high, so the grip's centre runs along y 103 on the screen.
class Slider : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        slider = world.make<UIHSlider>(0, 100, 200);
        slider->setPosition(100, 100);
        recorder.listen(slider, {UIEVENT_CHANGE});
    }

    // Measured from the slider's left end, so screen x 150 corresponds to 50 here.
    double gripX() const { return part(slider, GRIP)->getPosition2D().x; }
    int changes() const { return recorder.count(slider, UIEVENT_CHANGE); }

    UIHSlider* slider = nullptr;
};

TEST_F(Slider, SetFromCodeMovesTheGripWithoutAChange)
{
    struct Case {
        double value;
        double expectedValue;
        double expectedGripX;
    };
    // The order matters. The last two values are outside the range and are ignored, not clamped:
    // -0.5 follows 100 and leaves the value at 100, where clamping would give 0.
    const Case cases[] = {{50, 50, 100}, {0, 0, 0}, {100, 100, 200}, {100.5, 100, 200}, {-0.5, 100, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        slider->setSliderValue(c.value);
        EXPECT_DOUBLE_EQ(slider->getSliderValue(), c.expectedValue);
        EXPECT_DOUBLE_EQ(gripX(), c.expectedGripX);
    }
    world.step(2);
    EXPECT_EQ(changes(), 0);
}

TEST_F(Slider, APressOnTheTrackJumpsAndTheFollowingDragReportsOncePerFrame)
{
    world.press(150, 103, 1000);
    // The grip may settle up to 1 away from the press, so later checks build on the measured place
    // and not on 50.
    const double pressX = gripX();
    EXPECT_NEAR(pressX, 50, 1) << "the grip's centre jumps under the press";
    EXPECT_DOUBLE_EQ(slider->getSliderValue(), pressX / 2);
    world.step();
    EXPECT_EQ(changes(), 0) << "the jump itself is no change";

    world.moveTo(170, 103, 1010);
    // Two moves in one frame, 20 and then 30 to the right, add up to 50 but give a single report.
    // The 7 downward are dropped, and the grip stays at y 3, half the track's height.
    world.moveTo(200, 110, 1020);
    EXPECT_DOUBLE_EQ(gripX(), pressX + 50) << "the grip follows the mouse along its line";
    EXPECT_DOUBLE_EQ(part(slider, GRIP)->getPosition2D().y, 3);
    world.step();
    EXPECT_EQ(changes(), 1);
    EXPECT_DOUBLE_EQ(slider->getSliderValue(), (pressX + 50) / 2);

    // Far past the end, the grip stops at 200. This is the second and last change counted.
    world.moveTo(900, 103, 1030);
    world.step();
    EXPECT_DOUBLE_EQ(gripX(), 200) << "held at the right end";
    EXPECT_DOUBLE_EQ(slider->getSliderValue(), 100);
    world.release(900, 103, 1040);
    world.moveTo(120, 103, 1050);
    world.step();
    EXPECT_DOUBLE_EQ(gripX(), 200) << "the release outside ended the drag";
    EXPECT_EQ(changes(), 2);
}

TEST_F(Slider, DraggingTheGripMovesTheValue)
{
    slider->setSliderValue(50);
    // Value 50 puts the grip at 100, screen x 200. Dragging 60 to the left leaves it near 40, a
    // value of about 20.
    world.drag(200, 103, 140, 103, 1000);
    world.step();
    EXPECT_NEAR(gripX(), 40, 1);
    EXPECT_DOUBLE_EQ(slider->getSliderValue(), gripX() / 2);
    EXPECT_EQ(changes(), 1);
}

TEST_F(Slider, AnEmptyRangeOrAZeroWidthKeepsTheStartValue)
{
    // With equal ends the range has no span to turn a position into a value, so even a drag of 80
    // must leave 5.
    auto* flat = world.make<UIHSlider>(5, 5, 200);
    flat->setPosition(100, 300);
    flat->setSliderValue(5);
    EXPECT_DOUBLE_EQ(part(flat, GRIP)->getPosition2D().x, 0);
    EXPECT_DOUBLE_EQ(flat->getSliderValue(), 5);
    world.drag(100, 303, 180, 303, 1000);
    world.step();
    EXPECT_DOUBLE_EQ(flat->getSliderValue(), 5);

    auto* narrow = world.make<UIHSlider>(0, 10, 0);
    narrow->setPosition(100, 400);
    narrow->setSliderValue(10);
    EXPECT_DOUBLE_EQ(part(narrow, GRIP)->getPosition2D().x, 0);
    EXPECT_DOUBLE_EQ(narrow->getSliderValue(), 10);
    world.drag(100, 403, 180, 403, 2000);
    world.step();
    // On a track of no width the test asks only that the value stays a finite number after a drag,
    // as a division by the width would not give one.
    EXPECT_TRUE(std::isfinite(narrow->getSliderValue()));
}

} // namespace
