/*
 * Checks a UIButton from the outside: which pointer gestures count as clicks, how its parts move
 * and swap while it is pressed or focused, and how its caption is placed. Most tests drive the
 * pointer and keys through the widget world, let the recorder collect the button's events, and
 * read the look from the child parts. Where a real pointer would bring extra moves, or cannot
 * reach the button, events are sent straight to the skin. Changes of the visible skin are read
 * only after world.step().
 */
#include "WidgetHarness.h"

#include "KorvConfig.h"
#include "KorvCoreServices.h"
#include "KorvScreenLabel.h"
#include "KorvUIBox.h"
#include "KorvUIButton.h"
#include "KorvUIEvent.h"
#include "KorvUITheme.h"

#include <cmath>
#include <functional>

using namespace Korvid;

namespace {

using KorvTest::part;

// The button's parts, in the order it adds them.
enum ButtonPart : unsigned { SKIN = 0, FOCUSED_SKIN = 1, CAPTION = 2 };

// A button of 120 x 30 at (100, 100): (160, 115) lies inside it, (400, 400) outside.
class Button : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        button = world.make<UIButton>("Go", 120, 30);
        button->setPosition(100, 100);
        // Codes other than the click are listened to as well, so that a test can notice an event
        // the button should not send.
        recorder.listen(button, {UIEVENT_CLICK, UIEVENT_CLOSE, UIEVENT_OK, UIEVENT_CANCEL, UIEVENT_CHANGE});
        // The caption's place depends on the width of its text, so its position at rest is
        // measured instead of written down as a number.
        restX = part(button, CAPTION)->getPosition2D().x;
        restY = part(button, CAPTION)->getPosition2D().y;
    }

    int clicks() const { return recorder.count(button, UIEVENT_CLICK); }
    Vector2 captionAt() const { return part(button, CAPTION)->getPosition2D(); }
    Vector2 skinAt() const { return part(button, SKIN)->getPosition2D(); }

    UIButton* button = nullptr;
    double restX = 0;
    double restY = 0;
};

TEST_F(Button, ReportsAClickOnlyForAPressAndReleaseThatStayOnIt)
{
    // One row of the table: `run` performs the gesture on the world and `clicks` is how many
    // clicks must come of it.
    struct Gesture {
        const char* name;
        std::function<void(KorvTest::WidgetWorld&)> run;
        int clicks;
    };
    const Gesture gestures[] = {
        {"press and release on it", [](auto& w) { w.click(160, 115, 1000); }, 1},
        {"double click",
            [](auto& w) {
                w.click(160, 115, 1000);
                // The second click comes 150 after the first and still counts on its own, so two
                // are expected.
                w.click(160, 115, 1150);
            },
            2},
        {"press, leave, come back, release",
            [](auto& w) {
                w.press(160, 115, 1000);
                // Leaving ends the press, so the release after coming back has nothing to
                // complete.
                w.moveTo(400, 400, 1010);
                w.moveTo(160, 115, 1020);
                w.release(160, 115, 1030);
            },
            0},
        {"press outside, release on it",
            [](auto& w) {
                w.press(400, 400, 1000);
                w.release(160, 115, 1010);
            },
            0},
        {"press on it, release outside",
            [](auto& w) {
                w.press(160, 115, 1000);
                w.release(400, 400, 1010);
            },
            0},
    };
    int32_t start = 0;
    for (const Gesture& gesture : gestures) {
        recorder.clear();
        // Parks the pointer off the button, so that no gesture starts with it already there.
        world.moveTo(500, 500, start);
        gesture.run(world);
        EXPECT_EQ(clicks(), 0 + gesture.clicks) << gesture.name;
        // The record holds all five codes, so a total equal to the clicks shows that none of the
        // others arrived.
        EXPECT_EQ(recorder.events.size(), static_cast<size_t>(gesture.clicks)) << gesture.name << ": clicks only";
        start += 10000;
    }
}

TEST_F(Button, ClickComesFromTheButtonWithItsLookAtRest)
{
    // Runs while the click is being delivered, so it proves that caption and skin are already back
    // in place when a listener hears of it. The count at the end makes sure that these checks ran
    // at all.
    recorder.onEvent = [&](Event* event) {
        EXPECT_EQ(event->getDispatcher(), button);
        EXPECT_EQ(event->getEventType(), String("UIEvent"));
        EXPECT_EQ(captionAt().x, restX);
        EXPECT_EQ(captionAt().y, restY);
        EXPECT_EQ(skinAt().x, 0);
        EXPECT_EQ(skinAt().y, 0);
    };
    world.click(160, 115, 1000);
    EXPECT_EQ(clicks(), 1);
}

TEST_F(Button, HeldDownItMovesCaptionAndSkinOnePixelUntilReleasedOrLeft)
{
    world.press(160, 115, 1000);
    EXPECT_EQ(captionAt().x, restX + 1);
    EXPECT_EQ(captionAt().y, restY + 1);
    EXPECT_EQ(skinAt().x, 1);
    EXPECT_EQ(skinAt().y, 1);
    // Of the two skins only the normal one follows the press.
    EXPECT_EQ(part(button, FOCUSED_SKIN)->getPosition2D().x, 0) << "the focused skin stays";

    world.moveTo(400, 400, 1010);
    EXPECT_EQ(captionAt().x, restX);
    EXPECT_EQ(skinAt().x, 0);

    // Leaving has ended the first press, so a second one is needed to try the release outside.
    world.press(160, 115, 2000);
    world.release(400, 400, 2010);
    EXPECT_EQ(captionAt().y, restY) << "a release outside restores the look";
    EXPECT_EQ(skinAt().y, 0);
}

TEST_F(Button, ReleaseOutsideRestoresTheLookButLeavesThePressPending)
{
    // Only a mouse-out or a release on the skin ends a press, so the skin's own codes
    // are sent here without the moves that a real pointer would make.
    ScreenEntity* skin = part(button, SKIN);
    skin->dispatchEvent(new InputEvent(Vector2(5, 5), 1000), EVENT_MOUSEDOWN);
    // This restores the look without ending the press, which is why the next release on the skin
    // still makes a click. That release does end it, so another one adds nothing.
    skin->dispatchEvent(new InputEvent(Vector2(500, 5), 1010), EVENT_MOUSEUP_OUTSIDE);
    EXPECT_EQ(captionAt().x, restX);
    EXPECT_EQ(skinAt().x, 0);
    skin->dispatchEvent(new InputEvent(Vector2(5, 5), 1020), EVENT_MOUSEUP);
    EXPECT_EQ(clicks(), 1);
    skin->dispatchEvent(new InputEvent(Vector2(5, 5), 1030), EVENT_MOUSEUP);
    EXPECT_EQ(clicks(), 1) << "the release ended the press";
}

TEST_F(Button, CaptionIsCentredAcrossAndPlacedDownByTheOffsets)
{
    Config* config = CoreServices::getInstance()->getConfig();
    // Two values show that the horizontal offset is added to the centred position. The vertical
    // one is the distance from the top itself: 7 stays 7 in a button 30 high.
    for (double offsetX : {0.0, 2.0}) {
        config->setNumericValue(UITheme::NAMESPACE, "uiButtonLabelOffsetX", offsetX);
        config->setNumericValue(UITheme::NAMESPACE, "uiButtonLabelOffsetY", 7);
        // Built after the settings are written, anew for each offset, so that it is laid out with
        // them.
        UIButton sized("Caption", 100, 30);
        const double captionWidth = part(&sized, CAPTION)->getWidth();
        ASSERT_GT(captionWidth, 10) << "the theme's font draws the caption";
        // A caption 41 wide would start at floor((100 - 41) * 0.5) = 29, and at 31 with an offset
        // of 2.
        EXPECT_EQ(part(&sized, CAPTION)->getPosition2D().x, std::floor((100 - captionWidth) * 0.5) + offsetX);
        EXPECT_EQ(part(&sized, CAPTION)->getPosition2D().y, 7);
        EXPECT_EQ(sized.getWidth(), 100);
        EXPECT_EQ(sized.getHeight(), 30);
    }
}

TEST_F(Button, PressTakesTheFocusAndTheFrameShowsTheFocusedSkin)
{
    world.step();
    EXPECT_TRUE(part(button, SKIN)->visible);
    EXPECT_FALSE(part(button, FOCUSED_SKIN)->visible);

    world.press(160, 115, 1000);
    // The focus is there at once, but the skins are compared only after the next step.
    EXPECT_TRUE(button->hasFocus);
    world.step();
    EXPECT_FALSE(part(button, SKIN)->visible);
    EXPECT_TRUE(part(button, FOCUSED_SKIN)->visible);

    // Focusing nothing takes the focus from the button, and the following step shows the normal
    // skin again.
    world.screen->rootEntity.focusChild(nullptr);
    world.step();
    EXPECT_TRUE(part(button, SKIN)->visible);
    EXPECT_FALSE(part(button, FOCUSED_SKIN)->visible);
}

TEST_F(Button, WithoutAParentAPressTakesNoFocus)
{
    UIButton loose("Loose", 50, 20);
    // The button is not part of the world's screen, so the press goes directly to its skin.
    // Neither the button nor the core services may end up with a focus.
    part(&loose, SKIN)->dispatchEvent(new InputEvent(Vector2(5, 5), 1000), EVENT_MOUSEDOWN);
    EXPECT_FALSE(loose.hasFocus);
    EXPECT_EQ(CoreServices::getInstance()->focusedChild, nullptr);
}

TEST_F(Button, KeysDoNothingToAFocusedButton)
{
    world.click(160, 115, 1000);
    // Drops the click that was needed only to give the button the focus.
    recorder.clear();
    // Without the focus an empty record would prove nothing about the keys.
    ASSERT_TRUE(button->hasFocus);
    for (KorvKEY key : {KEY_RETURN, KEY_SPACE}) {
        world.keyDown(key, 0, 2000);
        world.keyUp(key, 0, 2050);
    }
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(Button, ResizeChangesTheButtonButNotItsParts)
{
    // Only the button's own size and its centred hitbox change: both skins keep the 120 x 30 they
    // were built with, and the caption is not centred again.
    button->Resize(50, 20);
    EXPECT_EQ(button->getWidth(), 50);
    EXPECT_EQ(button->getHeight(), 20);
    const Rectangle hitbox = button->getHitbox();
    EXPECT_EQ(hitbox.x, -25);
    EXPECT_EQ(hitbox.y, -10);
    EXPECT_EQ(hitbox.w, 50);
    EXPECT_EQ(hitbox.h, 20);
    EXPECT_EQ(part(button, SKIN)->getWidth(), 120);
    EXPECT_EQ(part(button, FOCUSED_SKIN)->getHeight(), 30);
    EXPECT_EQ(captionAt().x, restX);
}

} // namespace
