/*
 * Drives a check box with simulated presses and direct calls, then compares its state, its two
 * images and the events it sends. The input tests share a fixture: make places the box and hooks
 * the recorder to it, and expectShows checks the checked flag against both images. The layout test
 * changes the theme settings first and then builds its own box, so that the box is laid out with
 * them.
 */
#include "WidgetHarness.h"

#include "KorvConfig.h"
#include "KorvCoreServices.h"
#include "KorvUICheckBox.h"
#include "KorvUIEvent.h"
#include "KorvUITheme.h"

using namespace Korvid;

namespace {

using KorvTest::part;

// The check box's parts, in the order it adds them.
enum CheckBoxPart : unsigned { CAPTION = 0, UNCHECKED_IMAGE = 1, CHECKED_IMAGE = 2 };

// A check box at (100, 100): its 16 x 16 image covers (100, 100) to (116, 116) and the
// caption starts 6 units to the right of it.
class CheckBox : public KorvTest::WidgetTest {
protected:
    UICheckBox* make(bool checked)
    {
        auto* box = world.make<UICheckBox>("Sound", checked);
        box->setPosition(100, 100);
        recorder.listen(box, {UIEVENT_CLICK, UIEVENT_CHANGE});
        return box;
    }

    static void expectShows(UICheckBox* box, bool checked)
    {
        EXPECT_EQ(box->isChecked(), checked);
        EXPECT_EQ(part(box, CHECKED_IMAGE)->visible, checked);
        EXPECT_EQ(part(box, UNCHECKED_IMAGE)->visible, !checked);
    }
};

TEST_F(CheckBox, APressOnTheImageOrTheCaptionTogglesAndReportsAChange)
{
    struct Case {
        const char* target;
        int x, y;
    };
    const Case targets[] = {{"image", 108, 108}, {"caption", 130, 108}};
    int32_t time = 1000;
    for (const Case& target : targets) {
        for (bool initially : {false, true}) {
            UICheckBox* box = make(initially);
            world.press(target.x, target.y, time);
            expectShows(box, !initially);
            // The recorder also listens for UIEVENT_CLICK, so this exact list shows that a toggle
            // sends no click event.
            EXPECT_EQ(recorder.codesFrom(box), std::vector<int>{UIEVENT_CHANGE}) << target.target << " " << initially;
            world.release(target.x, target.y, time + 50);
            EXPECT_EQ(recorder.codesFrom(box).size(), 1u) << "the release does nothing";
            // The boxes share one position, so the finished one must leave the screen or it would
            // still lie under the next round's presses.
            world.screen->removeChild(box);
            time += 1000;
        }
    }
}

TEST_F(CheckBox, PressesAroundItChangeNothing)
{
    UICheckBox* box = make(false);
    // Ten units left of the image, then 14 below its lower edge at 116.
    world.click(90, 108, 1000);
    world.click(108, 130, 2000);
    expectShows(box, false);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(CheckBox, SetCheckedReportsNothingAndChangeCheckReportsEveryTime)
{
    UICheckBox* box = make(false);
    box->setChecked(true);
    expectShows(box, true);
    EXPECT_TRUE(recorder.events.empty());
    // Two toggles lead back to checked, so the state alone would not show that they ran; the two
    // events do.
    box->changeCheck();
    box->changeCheck();
    expectShows(box, true);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].type, "UIEvent");
}

TEST_F(CheckBox, CaptionFollowsTheImageAndTheBoxSpansBoth)
{
    Config* config = CoreServices::getInstance()->getConfig();
    config->setNumericValue(UITheme::NAMESPACE, "uiCheckBoxLabelOffsetX", 4);
    config->setNumericValue(UITheme::NAMESPACE, "uiCheckBoxLabelOffsetY", 3);
    UICheckBox box("Music", true);
    const double captionWidth = part(&box, CAPTION)->getWidth();
    ASSERT_GT(captionWidth, 10);
    // The image width plus the configured offset: 16 + 4 = 20.
    EXPECT_EQ(part(&box, CAPTION)->getPosition2D().x, 20);
    EXPECT_EQ(part(&box, CAPTION)->getPosition2D().y, 3);
    EXPECT_EQ(box.getWidth(), 4 + 16 + captionWidth);
    EXPECT_EQ(box.getHeight(), 16);
    EXPECT_EQ(box.getCaptionLabel(), String("Music"));
}

} // namespace
