/*
 * Plays a table of mouse gestures on an image button and compares the clicks reported and the tint
 * left behind. After each gesture the mouse is released away from the button and the recorder is
 * emptied, so the next one starts afresh.
 */
#include "WidgetHarness.h"

#include "KorvUIEvent.h"
#include "KorvUIImageButton.h"

#include <functional>

using namespace Korvid;

namespace {

// A 12 x 12 close icon at (100, 100): (105, 105) lies on it, (300, 300) outside.
class ImageButton : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        button = world.make<UIImageButton>("UIThemes/default/close_icon.png");
        button->setPosition(100, 100);
        recorder.listen(button, {UIEVENT_CLICK});
    }

    // One channel stands for the whole tint: 1.0 at rest, 0.7 with the mouse over the button, 0.5
    // while pressed.
    double grey() const { return button->color.r; }
    int clicks() const { return recorder.count(button, UIEVENT_CLICK); }

    UIImageButton* button = nullptr;
};

TEST_F(ImageButton, TakesTheSizeOfItsImage)
{
    EXPECT_DOUBLE_EQ(button->getWidth(), 12);
    EXPECT_DOUBLE_EQ(button->getHeight(), 12);
}

TEST_F(ImageButton, ClicksAndTintsByGesture)
{
    struct Gesture {
        const char* name;
        std::function<void(KorvTest::WidgetWorld&, int32_t)> run;
        int clicks;
        double grey;
    };
    // After a full click the mouse is still on the button, so the expected tint is the hover one
    // and not 1.0.
    const Gesture gestures[] = {
        {"press and release on it", [](auto& w, int32_t t) { w.click(105, 105, t); }, 1, 0.7},
        {"held down on it", [](auto& w, int32_t t) { w.press(105, 105, t); }, 0, 0.5},
        {"hovered", [](auto& w, int32_t t) { w.moveTo(105, 105, t); }, 0, 0.7},
        {"pressed, left, released elsewhere",
            [](auto& w, int32_t t) {
                w.press(105, 105, t);
                w.moveTo(300, 300, t + 10);
                w.release(300, 300, t + 20);
            },
            0, 1.0},
        {"pressed, left, came back, released",
            [](auto& w, int32_t t) {
                w.press(105, 105, t);
                // Leaving gives up the press for good: the release back on the button tints it as
                // hovered but makes no click.
                w.moveTo(300, 300, t + 10);
                w.release(105, 105, t + 20);
            },
            0, 0.7},
        {"released on it without a press there",
            [](auto& w, int32_t t) {
                // A click needs its press on the button too; a release alone only brings the hover
                // tint.
                w.press(300, 300, t);
                w.release(105, 105, t + 10);
            },
            0, 0.7},
    };
    int32_t start = 0;
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        // Gestures use at most 20 units after their start and the clean-up comes at 500, so times
        // keep rising through the table.
        start += 1000;
        gesture.run(world, start);
        EXPECT_EQ(clicks(), gesture.clicks);
        EXPECT_NEAR(grey(), gesture.grey, 1e-9);
        // Some gestures end with the button still held or hovered, so this must come after the
        // checks and before the next pass.
        world.release(500, 500, start + 500);
        recorder.clear();
    }
}

} // namespace
