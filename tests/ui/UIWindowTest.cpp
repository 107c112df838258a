/*
 * Drives a real window widget through simulated input and a stepped clock, and checks its
 * geometry, fades, dragging, closing, focus and ownership. Each test starts with a fresh window at
 * (100, 100) and a recorder already listening for its close event. Mouse points are screen
 * coordinates, so a point in the window is its local offset plus the window's position, while the
 * positions of parts are local. The world owns the window, and a test that deletes it must release
 * it first.
 */
#include "WidgetHarness.h"

#include "KorvScreenLabel.h"
#include "KorvUIButton.h"
#include "KorvUIEvent.h"
#include "KorvUIImageButton.h"
#include "KorvUIWindow.h"

#include <utility>

using namespace Korvid;

namespace {

using KorvTest::part;
using Pos = std::pair<double, double>;

Pos at(const ScreenEntity* entity)
{
    return {entity->getPosition2D().x, entity->getPosition2D().y};
}

// The window's parts, in the order it adds them.
enum WindowPart : unsigned { FRAME = 0, TITLE_BAR = 1, CAPTION = 2, CLOSE_BUTTON = 3 };

// Counts the calls of onClose.
class CountingWindow : public UIWindow {
public:
    using UIWindow::UIWindow;
    // Counted apart from the recorded UIEVENT_CLOSE, so a test can tell whether both the hook and
    // the event happened.
    void onClose() override { ++closes; }
    int closes = 0;
};

// A window with a 200 x 100 content area at (100, 100). With the default theme it is
// 220 x 106 outside, its title bar 24 high, its caption light and its 12 x 12 close icon at
// (188, 6).
class Window : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        window = world.make<CountingWindow>("Tools", 200, 100);
        window->setPosition(100, 100);
        recorder.listen(window, {UIEVENT_CLOSE});
    }

    int closeEvents() const { return recorder.count(window, UIEVENT_CLOSE); }

    CountingWindow* window = nullptr;
};

TEST_F(Window, WrapsTheContentInPaddingAndPlacesTheCloseButtonFromTheRight)
{
    // The content gains 20 in width and 6 in height: 200 + 20 = 220 and 100 + 6 = 106. The resize
    // below keeps the same margins, giving 300 + 20 and 50 + 6.
    EXPECT_DOUBLE_EQ(window->getWidth(), 220);
    EXPECT_DOUBLE_EQ(window->getHeight(), 106);
    EXPECT_DOUBLE_EQ(part(window, FRAME)->getWidth(), 220);
    EXPECT_DOUBLE_EQ(part(window, TITLE_BAR)->getHeight(), 24);
    // The icon's left edge stays 32 from the right side: 220 - 32 = 188 here, and 320 - 32 = 288
    // after the resize.
    EXPECT_EQ(at(part(window, CLOSE_BUTTON)), Pos(188, 6));
    const Color caption = part(window, CAPTION)->color;
    EXPECT_NEAR(caption.r, 0xe8 / 255.0, 1e-9);
    EXPECT_NEAR(caption.a, 1.0, 1e-9);

    window->setWindowSize(300, 50);
    EXPECT_DOUBLE_EQ(window->getWidth(), 320);
    EXPECT_DOUBLE_EQ(window->getHeight(), 56);
    EXPECT_DOUBLE_EQ(part(window, FRAME)->getWidth(), 320);
    EXPECT_EQ(at(part(window, CLOSE_BUTTON)), Pos(288, 6));
    EXPECT_DOUBLE_EQ(part(window, TITLE_BAR)->getWidth(), 220) << "the title bar keeps its first width";
}

TEST_F(Window, FadesInAndOutOnTheDrivenClock)
{
    window->hideWindow();
    EXPECT_DOUBLE_EQ(window->color.a, 1.0) << "a fade starts at its start value";
    EXPECT_TRUE(window->visible) << "still shown while fading out";
    // Four default frames are 64 ms, enough for the fade to finish. The window is hidden and
    // disabled at that end, not when hideWindow is called.
    world.step(4);
    EXPECT_DOUBLE_EQ(window->color.a, 0.0);
    EXPECT_FALSE(window->visible);
    EXPECT_FALSE(window->enabled);

    window->showWindow();
    EXPECT_TRUE(window->visible);
    EXPECT_TRUE(window->enabled);
    EXPECT_DOUBLE_EQ(window->color.a, 0.0);
    world.step(4);
    EXPECT_DOUBLE_EQ(window->color.a, 1.0);
    EXPECT_TRUE(window->visible);
}

TEST_F(Window, ShowingDuringAFadeOutCancelsTheHiding)
{
    window->hideWindow();
    // One frame of 3 ms leaves the fade out unfinished, so its hiding is still pending when
    // showWindow is called.
    world.step(1, 3);
    window->showWindow();
    // The fade in starts at 0, not at the alpha the interrupted fade had reached.
    EXPECT_DOUBLE_EQ(window->color.a, 0.0);
    // Enough time for the old fade out to finish as well. Had it survived, it would hide the
    // window here.
    world.step(4);
    EXPECT_TRUE(window->visible);
    EXPECT_DOUBLE_EQ(window->color.a, 1.0);
}

TEST_F(Window, MovesByItsTitleBarOnly)
{
    // The press is at local (50, 10), within the 24 high title bar. The pointer travels (100, 50),
    // which takes the window from (100, 100) to (200, 150).
    world.drag(150, 110, 250, 160, 1000);
    EXPECT_EQ(at(window), Pos(200, 150));
    world.moveTo(400, 400, 2000);
    EXPECT_EQ(at(window), Pos(200, 150)) << "the release ended the drag";

    // The window is now at (200, 150), so this press is at local (50, 80), well below the title
    // bar.
    world.drag(250, 230, 350, 300, 3000);
    EXPECT_EQ(at(window), Pos(200, 150)) << "a press below the title bar drags nothing";
}

TEST_F(Window, ClosesByItsButtonOrByEscapeWithoutHiding)
{
    // Local (193, 11) lies 5 pixels inside the close icon, whose corner is at (188, 6).
    world.click(100 + 193, 100 + 11, 1000);
    EXPECT_EQ(window->closes, 1);
    EXPECT_EQ(closeEvents(), 1);
    EXPECT_TRUE(window->visible);

    world.keyDown(KEY_ESCAPE, 27, 2000);
    EXPECT_EQ(closeEvents(), 1) << "Escape closes only with closeOnEscape";
    window->closeOnEscape = true;
    // Set directly instead of through hideWindow, so no fade is involved and the window stays
    // enabled.
    window->visible = false;
    world.keyDown(KEY_ESCAPE, 27, 3000);
    EXPECT_EQ(window->closes, 2);
    EXPECT_EQ(closeEvents(), 2) << "also while hidden and unfocused";
}

TEST_F(Window, TabCyclesTheFocusAmongItsChildrenAfterAPress)
{
    auto* first = new UIButton("One", 60, 20);
    auto* second = new UIButton("Two", 60, 20);
    first->setPosition(10, 40);
    second->setPosition(80, 40);
    window->addChild(first);
    window->addChild(second);
    auto* outside = world.make<UIButton>("Out", 60, 20);
    outside->setPosition(500, 500);

    world.keyDown(KEY_TAB, 9, 500);
    EXPECT_FALSE(first->hasFocus) << "Tab does nothing before the window was pressed";

    // Local (150, 90) is clear of both buttons, which end at x = 140 and y = 60, so the press
    // lands on the window itself. The focus then passes to the first button.
    world.click(100 + 150, 100 + 90, 1000);
    EXPECT_TRUE(window->hasFocus);
    EXPECT_TRUE(first->hasFocus);
    world.keyDown(KEY_TAB, 9, 2000);
    EXPECT_FALSE(first->hasFocus);
    EXPECT_TRUE(second->hasFocus);
    world.keyDown(KEY_TAB, 9, 3000);
    EXPECT_TRUE(first->hasFocus) << "wraps to the first focusable child";
    EXPECT_FALSE(outside->hasFocus);

    // The window does not own its children here, so the test takes them out and deletes them while
    // the window still lives.
    window->removeChild(first);
    window->removeChild(second);
    delete first;
    delete second;
}

TEST_F(Window, OwningItsChildrenDeletesEachPartOnce)
{
    // Without this the world would delete the window a second time at its end.
    world.release(window);
    window->ownsChildren = true;
    auto* content = new UIButton("One", 60, 20);
    window->addChild(content);
    KorvTest::DestructionWatch watch;
    content->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    // Starts a fade, so that the window is deleted while one is running.
    window->showWindow();
    world.screen->removeChild(window);
    delete window;
    // Zero would mean the button leaked with its window, two that its end was announced twice.
    EXPECT_EQ(watch.destroyed, 1);
    // Runs frames past the deletion, where a fade still holding the window would touch freed
    // memory.
    world.step(4);
}

} // namespace
