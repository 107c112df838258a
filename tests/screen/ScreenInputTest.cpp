/*
 * Drives a Screen with mouse, wheel, touch and key input and checks which entities hear it, in
 * what order and with which coordinates. The tests hang probes under the fixture's screen, set
 * state on CoreInput with explicit times, and compare the lines the probes write to one shared
 * log. A probe's hook and its event write separate lines, so the log shows both paths through the
 * routing. Later tests cover dragging, focus, and trees that change while an input is still being
 * routed.
 */
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvHubRenderer.h"
#include "KorvInputEvent.h"
#include "KorvScreen.h"
#include "KorvStateRenderer.h"
#include "KorvTestCore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

using Log = std::vector<std::string>;

// A screen entity that logs its input hooks ("name hook x y") and the events it sends
// ("name code x y button time"), which it listens to itself. Sized w x h from the
// top-left corner it is placed at.
class InputProbe : public ScreenEntity {
public:
    InputProbe(Log& log, std::string name, double x = 0, double y = 0, double w = 0, double h = 0)
        : log(log)
        , name(std::move(name))
    {
        // Mouse routing passes over an entity without this switch, along with its children.
        // Dragging the entity itself and key input do not depend on it.
        processInputEvents = true;
        setPosition(x, y);
        setWidth(w);
        setHeight(h);
        // Relies on the mouse codes being consecutive. In the log 1024 is a press, 1025 a release
        // inside, 1026 a move, 1027 entering, 1028 leaving, 1029 a double click, 1030 a release
        // outside, and 1031 and 1032 the wheel up and down.
        for (int code = EVENT_MOUSEDOWN; code <= EVENT_MOUSEWHEEL_DOWN; ++code)
            addEventListener(this, code);
    }

    void handleEvent(Event* event) override
    {
        // The cast is unchecked. It holds because the probe subscribes itself to mouse codes only,
        // and those events are InputEvents; a subscription to another kind of event would need a
        // test of the code first.
        auto* input = static_cast<InputEvent*>(event);
        write("%s %d %g %g %d %d", name.c_str(), event->getEventCode(), input->mousePosition.x, input->mousePosition.y,
            input->mouseButton, input->timestamp);
        // Called after the line is written, so the log already holds this event when the callback
        // changes the tree or the listeners.
        if (onEvent)
            onEvent(event->getEventCode());
    }
    void onMouseDown(double x, double y) override { write("%s down %g %g", name.c_str(), x, y); }
    void onMouseUp(double x, double y) override { write("%s up %g %g", name.c_str(), x, y); }
    void onMouseMove(double x, double y) override { write("%s move %g %g", name.c_str(), x, y); }
    void onMouseWheelUp(double, double) override { write("%s wheelUp", name.c_str()); }
    void onMouseWheelDown(double, double) override { write("%s wheelDown", name.c_str()); }
    void onKeyDown(KorvKEY key, char16_t c) override
    {
        write("%s keyDown %d %d", name.c_str(), key, int(c));
        if (onKey)
            onKey();
    }
    void onKeyUp(KorvKEY key, char16_t) override { write("%s keyUp %d", name.c_str(), key); }
    void onGainFocus() override { write("%s gain", name.c_str()); }
    void onLoseFocus() override { write("%s lose", name.c_str()); }

    void setFocusable(bool on) { focusable = on; }
    bool isMouseOver() const { return mouseOver; }

    Log& log;
    std::string name;
    std::function<void(int)> onEvent;
    std::function<void()> onKey;

private:
    // Formats one log line. The arguments go through C varargs, so their types must match the
    // pattern: names are passed as c_str(), and a double needs %g. A line longer than 159
    // characters would be cut off, not overflow.
    template <typename... Args>
    void write(const char* pattern, Args... args)
    {
        char line[160];
        std::snprintf(line, sizeof line, pattern, args...);
        log.push_back(line);
    }
};

// A core whose input state the tests drive with explicit time stamps, the hub's
// renderer, and one screen under which the probes hang.
class ScreenInput : public ::testing::Test {
protected:
    void moveTo(int x, int y, int time) { input->setMousePosition(x, y, time); }
    // Sets the position field directly instead of calling setMousePosition, so a press logs no
    // move, enter or leave lines. The release helper does the same.
    void press(int x, int y, int time, int button = MOUSE_BUTTON1)
    {
        input->mousePosition = Vector2(x, y);
        input->setMouseButtonState(button, true, time);
    }
    void release(int x, int y, int time, int button = MOUSE_BUTTON1)
    {
        input->mousePosition = Vector2(x, y);
        input->setMouseButtonState(button, false, time);
    }
    void key(KorvKEY code, char16_t character, bool down) { input->setKeyState(code, character, down, 0); }

    // The lines of the log that contain the text.
    Log with(const std::string& text) const
    {
        Log kept;
        for (const std::string& line : log) {
            if (line.find(text) != std::string::npos)
                kept.push_back(line);
        }
        return kept;
    }

    // The order of the members matters: input is fetched from core, and hubRenderer takes the
    // address of renderer. The screen comes after them and so is destroyed before them.
    KorvTest::TestCore core;
    CoreInput* input = core.getInput();
    KorvTest::StateRenderer renderer;
    KorvTest::HubRenderer hubRenderer{&renderer};
    Screen screen;
    Log log;
};

TEST_F(ScreenInput, PressGivesTheHookTheLocalPointAndTheEventTheAdjustedOne)
{
    // The screen's root shifts its children by half a unit: an entity at (10, 10) is
    // drawn from (9.5, 9.5), so a press at (20, 20) lies 10.5 units inside it.
    InputProbe box(log, "box", 10, 10, 100, 50);
    screen.addChild(&box);
    press(20, 20, 5000, MOUSE_BUTTON2);
    // The hook's point is half a unit further in than the event's, 11 against 10.5, and the hook
    // runs first. MOUSE_BUTTON2 is logged as 1, since the button values start at 0.
    EXPECT_EQ(log, (Log{"box down 11 11", "box 1024 10.5 10.5 1 5000"}));
    log.clear();
    // x = 200 is past the right edge near 110, and a missed press sends nothing at all.
    press(200, 20, 9000);
    EXPECT_TRUE(log.empty());
}

TEST_F(ScreenInput, DoubleClickNeedsTwoHitsWithinFourHundredMilliseconds)
{
    struct Case {
        std::vector<int> times;
        int doubleClicks;
    };
    // The limit is exclusive: 399 ms apart counts, 400 ms does not. Three clicks 300 ms apart give
    // two double clicks, because the second click also serves as the start of the next pair.
    const Case cases[] = {
        {{10000, 10399}, 1}, {{10000, 10400}, 0}, {{10000, 10300, 10600}, 2},
        {{100}, 1}, // the last click starts at time 0
    };
    for (const Case& c : cases) {
        // A new probe for each case, so that no click time carries over from the case before.
        InputProbe box(log, "box", 0, 0, 50, 50);
        screen.addChild(&box);
        log.clear();
        for (int time : c.times)
            press(10, 10, time);
        const Log doubles = with("box 1029");
        EXPECT_EQ(static_cast<int>(doubles.size()), c.doubleClicks) << c.times.back();
        if (!doubles.empty()) {
            // rfind with position 0 tests for a prefix, which leaves the time stamp out of the
            // comparison. The point is 10 and not 10.5: the double click carries the mouse
            // position without the half-unit shift that the press event gets.
            EXPECT_EQ(doubles.front().rfind("box 1029 10 10 0 ", 0), 0u) << "the routed point, unchanged";
        }
        screen.removeChild(&box);
    }
}

TEST_F(ScreenInput, DoubleClickSurvivesTheClockWrapping)
{
    InputProbe box(log, "box", 0, 0, 50, 50);
    screen.addChild(&box);
    press(10, 10, 2147483600);
    press(10, 10, -2147483600); // 96 ms later on a wrapped 32-bit clock
    // From 2147483600 it is 48 steps to the wrap at -2147483648 and 48 more to the second press.
    // Comparing the two stamps by size instead of by wrapped difference would miss the pair.
    EXPECT_EQ(with("1029").size(), 1u);
}

TEST_F(ScreenInput, LaterSiblingIsOfferedFirstAndBlockingStopsEarlierOnes)
{
    InputProbe parent(log, "parent", 0, 0, 100, 100);
    InputProbe under(log, "under", 10, 10, 50, 50);
    InputProbe over(log, "over", 20, 20, 50, 50);
    screen.addChild(&parent);
    parent.addChild(&under);
    parent.addChild(&over);
    press(40, 40, 5000);
    // The parent hears the press before its children, and the children are then offered it from
    // last to first. The half unit is added once, not once per level: 40.5 in parent, 40.5 - 20 in
    // over, 40.5 - 10 in under.
    EXPECT_EQ(with("1024"),
        (Log{"parent 1024 40.5 40.5 0 5000", "over 1024 20.5 20.5 0 5000", "under 1024 30.5 30.5 0 5000"}));
    log.clear();
    over.blockMouseInput = true;
    // 9000 lies well over 400 ms after 5000, so this is a plain press again.
    press(40, 40, 9000);
    EXPECT_EQ(with("1024"), (Log{"parent 1024 40.5 40.5 0 9000", "over 1024 20.5 20.5 0 9000"}));
}

TEST_F(ScreenInput, BlockingEndsTheLoopsOfEveryAncestor)
{
    InputProbe left(log, "left", 0, 0, 100, 100);
    InputProbe right(log, "right", 0, 0, 100, 100);
    InputProbe blocker(log, "blocker", 0, 0, 10, 10);
    screen.addChild(&left);
    screen.addChild(&right);
    right.addChild(&blocker);
    blocker.blockMouseInput = true;
    press(5, 5, 5000);
    // The blocker sits one level below right, yet left, a sibling of its parent, hears nothing:
    // the block ends the screen's loop as well as that of right.
    EXPECT_EQ(with("1024"), (Log{"right 1024 5.5 5.5 0 5000", "blocker 1024 5.5 5.5 0 5000"}));
    log.clear();
    // (50, 50) misses the 10 x 10 blocker. Its flag counts only when it is hit itself, so the
    // press goes on to left.
    press(50, 50, 9000);
    EXPECT_EQ(with("1024"), (Log{"right 1024 50.5 50.5 0 9000", "left 1024 50.5 50.5 0 9000"}));
}

TEST_F(ScreenInput, ReleaseGivesUpOverAndUpOutsideToEveryReachedEntity)
{
    InputProbe a(log, "a", 0, 0, 10, 10);
    InputProbe b(log, "b", 100, 100, 10, 10);
    screen.addChild(&a);
    screen.addChild(&b);
    release(5, 5, 7000, MOUSE_BUTTON3);
    // An entity that the release misses gets event 1030 but no hook call, with a local point that
    // may be negative: 5.5 - 100 = -94.5. The one that is hit gets the hook first, then 1025.
    EXPECT_EQ(log, (Log{"b 1030 -94.5 -94.5 2 7000", "a up 6 6", "a 1025 5.5 5.5 2 7000"}));
    log.clear();
    release(500, 500, 7100);
    EXPECT_EQ(with("1030").size(), 2u);
}

TEST_F(ScreenInput, InputSwitchesKeepSubtreesOutOfMouseRoutingButNotVisibility)
{
    InputProbe deaf(log, "deaf", 0, 0, 100, 100);
    InputProbe below(log, "below", 0, 0, 100, 100);
    InputProbe hidden(log, "hidden", 0, 0, 100, 100);
    InputProbe off(log, "off", 0, 0, 100, 100);
    screen.addChild(&deaf);
    deaf.addChild(&below);
    screen.addChild(&hidden);
    screen.addChild(&off);
    deaf.processInputEvents = false;
    hidden.visible = false;
    off.enabled = false;
    press(5, 5, 5000);
    // Turning off processInputEvents silences deaf and also its child below, and a disabled entity
    // is left out too. An invisible one still hears the press.
    EXPECT_EQ(with("1024"), (Log{"hidden 1024 5.5 5.5 0 5000"}));
    log.clear();
    key(KorvKEY('a'), u'a', true);
    // None of the three switches holds back keys, which arrive in the order the children were
    // added.
    EXPECT_EQ(with("keyDown"),
        (Log{"deaf keyDown 97 97", "below keyDown 97 97", "hidden keyDown 97 97", "off keyDown 97 97"}));
}

TEST_F(ScreenInput, MovesEnterStayAndLeave)
{
    InputProbe box(log, "box", 0, 0, 50, 50);
    screen.addChild(&box);
    moveTo(10, 10, 100);
    // On entering, the move event comes before the enter event, and both carry the same point and
    // time.
    EXPECT_EQ(log, (Log{"box move 11 11", "box 1026 10.5 10.5 0 100", "box 1027 10.5 10.5 0 100"}));
    log.clear();
    moveTo(20, 10, 200);
    // The filter drops the "box move" hook line and would let a second 1027 through, so this also
    // shows that entering is reported once.
    EXPECT_EQ(with(" 102"), (Log{"box 1026 20.5 10.5 0 200"}));
    log.clear();
    moveTo(80, 10, 300);
    // Leaving sends 1028 alone, with neither the move hook nor a move event.
    EXPECT_EQ(log, (Log{"box 1028 80.5 10.5 0 300"}));
    EXPECT_FALSE(box.isMouseOver());
    log.clear();
    moveTo(90, 10, 400);
    EXPECT_TRUE(log.empty());
}

TEST_F(ScreenInput, WheelReachesOnlyHitEntities)
{
    InputProbe box(log, "box", 0, 0, 50, 50);
    InputProbe far(log, "far", 100, 0, 50, 50);
    screen.addChild(&box);
    screen.addChild(&far);
    // The wheel calls take only a time, so the mouse position must be set beforehand.
    input->mousePosition = Vector2(10, 10);
    input->mouseWheelUp(100);
    input->mouseWheelDown(200);
    EXPECT_EQ(log, (Log{"box wheelUp", "box 1031 10.5 10.5 0 100", "box wheelDown", "box 1032 10.5 10.5 0 200"}));
}

TEST_F(ScreenInput, DraggedEntityFollowsTheMouseWithinItsLimits)
{
    InputProbe box(log, "box", 0, 0, 10, 10);
    box.processInputEvents = false; // dragging does not need it
    screen.addChild(&box);
    Rectangle limits;
    limits.setRect(0, 0, 100, 100);
    box.setDragLimits(limits);
    box.startDrag(0, 0);
    struct Step {
        int mouseX;
        double x;
    };
    // The limits apply to the entity's position, not to its far edge: at 150 the position stops at
    // 100 although the box is 10 wide. Inside the limits the half-unit shift shows, 40 giving
    // 40.5.
    for (const Step& step : {Step{-20, 0}, Step{150, 100}, Step{40, 40.5}}) {
        moveTo(step.mouseX, 50, 0);
        EXPECT_DOUBLE_EQ(box.getPosition().x, step.x) << step.mouseX;
        EXPECT_DOUBLE_EQ(box.getPosition().y, 50.5);
    }
    box.clearDragLimits();
    // The arguments are the grab point inside the entity, which is subtracted from the mouse:
    // 300.5 - 5 = 295.5. With the limits cleared nothing holds it at 100.
    box.startDrag(5, 5);
    moveTo(300, 300, 0);
    EXPECT_DOUBLE_EQ(box.getPosition().x, 295.5);
    box.stopDrag();
    moveTo(0, 0, 0);
    EXPECT_DOUBLE_EQ(box.getPosition().x, 295.5);
    EXPECT_TRUE(log.empty()) << "an entity that does not process input sends nothing";
}

TEST_F(ScreenInput, DraggingNeedsEveryAncestorToProcessInput)
{
    InputProbe parent(log, "parent", 0, 0, 100, 100);
    InputProbe box(log, "box", 0, 0, 10, 10);
    screen.addChild(&parent);
    parent.addChild(&box);
    parent.processInputEvents = false;
    box.startDrag(0, 0);
    moveTo(40, 40, 0);
    // The drag was started, but the move is not passed down through parent, so box stays where it
    // was.
    EXPECT_DOUBLE_EQ(box.getPosition().x, 0);
}

TEST_F(ScreenInput, KeysReachEveryEntityParentFirstWhateverTheFocus)
{
    // These probes have no size, since keys are not matched against a position.
    InputProbe a(log, "a"), b(log, "b"), c(log, "c");
    screen.addChild(&a);
    a.addChild(&b);
    screen.addChild(&c);
    a.focusChild(&c);
    // Drops the line that c logged on gaining the focus.
    log.clear();
    key(KEY_RETURN, u'\r', true);
    key(KEY_RETURN, u'\r', false);
    EXPECT_EQ(
        log, (Log{"a keyDown 13 13", "b keyDown 13 13", "c keyDown 13 13", "a keyUp 13", "b keyUp 13", "c keyUp 13"}));
}

TEST_F(ScreenInput, FocusMovesBetweenEntitiesAndCyclesOverFocusableChildren)
{
    InputProbe parent(log, "parent"), a(log, "a"), b(log, "b"), c(log, "c");
    for (InputProbe* child : {&a, &b, &c})
        parent.addChild(child);
    a.setFocusable(true);
    c.setFocusable(true);
    // The focus is kept in CoreServices, so it works here although parent is not attached to a
    // screen.
    parent.focusChild(&a);
    EXPECT_TRUE(a.hasFocus);
    // b is passed over because it is not focusable. From c the search wraps round to a.
    parent.focusNextChild();
    EXPECT_EQ(CoreServices::getInstance()->focusedChild, &c);
    EXPECT_FALSE(a.hasFocus);
    parent.focusNextChild();
    EXPECT_EQ(CoreServices::getInstance()->focusedChild, &a);
    a.setFocusable(false);
    parent.focusNextChild();
    EXPECT_EQ(CoreServices::getInstance()->focusedChild, &c);
    c.setFocusable(false);
    // No child is focusable now, so the focus stays on c.
    parent.focusNextChild();
    EXPECT_EQ(CoreServices::getInstance()->focusedChild, &c);
    parent.focusChild(&c);
    EXPECT_EQ(log, (Log{"a gain", "a lose", "c gain", "c lose", "a gain", "a lose", "c gain", "c lose", "c gain"}));
    parent.focusChild(nullptr);
    EXPECT_FALSE(c.hasFocus);
    EXPECT_EQ(CoreServices::getInstance()->focusedChild, nullptr);
}

TEST_F(ScreenInput, DestroyedFocusHolderLeavesNoFocusBehind)
{
    InputProbe other(log, "other");
    {
        InputProbe holder(log, "holder");
        // An entity may hand the focus to itself, and focusChild does not ask for it to be
        // focusable, which is not set here.
        holder.focusChild(&holder);
        log.clear();
    }
    EXPECT_EQ(CoreServices::getInstance()->focusedChild, nullptr);
    other.focusChild(&other);
    // The second holder gains the focus without a "lose" line for the destroyed one, whose stale
    // pointer would otherwise be called here.
    EXPECT_EQ(log, (Log{"other gain"}));
}

TEST_F(ScreenInput, ListenersThatChangeTheTreeOrTheirListsDoNotBreakRouting)
{
    InputProbe first(log, "first", 0, 0, 50, 50);
    InputProbe second(log, "second", 0, 0, 50, 50);
    InputProbe third(log, "third", 0, 0, 50, 50);
    screen.addChild(&first);
    screen.addChild(&second);
    screen.addChild(&third);
    // third is offered the press first, so it edits the tree while the screen's loop is running
    // and its own listener list while that list is being served.
    third.onEvent = [&](int code) {
        if (code != EVENT_MOUSEDOWN)
            return;
        screen.removeChild(&second);
        screen.removeChild(&third);
        third.removeAllHandlersForListener(&third);
        third.addEventListener(&third, EVENT_MOUSEDOWN);
    };
    press(10, 10, 5000);
    // second, removed before its turn, hears nothing, and the listener that third adds again is
    // not called for the event in progress.
    EXPECT_EQ(with("1024"), (Log{"third 1024 10.5 10.5 0 5000", "first 1024 10.5 10.5 0 5000"}));
}

// The last sibling hears the press first and takes the first off, which moves itself down a
// place, and adds a fourth: the others hear the press once, the fourth only the next one.
TEST_F(ScreenInput, SiblingsTakenOffOrAddedDuringAPressLeaveEveryOtherOneHearingItOnce)
{
    InputProbe first(log, "first", 0, 0, 50, 50);
    InputProbe second(log, "second", 0, 0, 50, 50);
    InputProbe third(log, "third", 0, 0, 50, 50);
    InputProbe fourth(log, "fourth", 0, 0, 50, 50);
    for (InputProbe* probe : {&first, &second, &third})
        screen.addChild(probe);
    bool changed = false;
    third.onEvent = [&](int code) {
        if (code != EVENT_MOUSEDOWN || changed)
            return;
        changed = true;
        screen.removeChild(&first);
        screen.addChild(&fourth);
    };
    press(10, 10, 5000);
    EXPECT_EQ(with("1024"), (Log{"third 1024 10.5 10.5 0 5000", "second 1024 10.5 10.5 0 5000"}));
    release(10, 10, 5100);
    log.clear();
    press(10, 10, 6000);
    // The new child is the last sibling, so it is now offered the press first. The flag keeps the
    // callback from changing the tree a second time.
    EXPECT_EQ(with("1024").front(), "fourth 1024 10.5 10.5 0 6000");
}

// The second child's key hook takes the first off and adds a fourth: the third still hears
// the key, the fourth only the next one.
TEST_F(ScreenInput, ChildrenTakenOffOrAddedDuringAKeyLeaveEveryOtherOneHearingItOnce)
{
    InputProbe first(log, "first"), second(log, "second"), third(log, "third"), fourth(log, "fourth");
    for (InputProbe* probe : {&first, &second, &third})
        screen.addChild(probe);
    bool changed = false;
    second.onKey = [&] {
        if (changed)
            return;
        changed = true;
        screen.removeChild(&first);
        screen.addChild(&fourth);
    };
    // Keys go forward through the children, so first has already heard this one when second takes
    // it off.
    key(KEY_RETURN, u'\r', true);
    EXPECT_EQ(with("keyDown"), (Log{"first keyDown 13 13", "second keyDown 13 13", "third keyDown 13 13"}));
    log.clear();
    key(KEY_RETURN, u'\r', false);
    key(KEY_RETURN, u'\r', true);
    EXPECT_EQ(with("keyDown"), (Log{"second keyDown 13 13", "third keyDown 13 13", "fourth keyDown 13 13"}));
}

TEST_F(ScreenInput, TouchesBecomePressesOnlyWhenAsked)
{
    InputProbe box(log, "box", 0, 0, 50, 50);
    screen.addChild(&box);
    TouchInfo one, two;
    one.position = Vector2(10, 10);
    two.position = Vector2(20, 20);
    input->touchesBegan(one, {one, two}, 100);
    EXPECT_TRUE(log.empty());
    screen.processTouchEventsAsMouse = true;
    // The presses come from the list in the second argument; an empty list gives none, even though
    // a touch is passed as the first.
    input->touchesBegan(one, {}, 200);
    EXPECT_TRUE(log.empty());
    input->touchesBegan(one, {one, two}, 300);
    // One press per touch, in list order and with button 0. The filter matters because times below
    // 400 also count as double clicks against the initial time 0.
    EXPECT_EQ(with("1024"), (Log{"box 1024 10.5 10.5 0 300", "box 1024 20.5 20.5 0 300"}));
    log.clear();
    input->touchesMoved(one, {one}, 400);
    input->touchesEnded(one, {one}, 500);
    EXPECT_TRUE(log.empty());
}

TEST_F(ScreenInput, DisabledScreenStillRoutesInput)
{
    InputProbe box(log, "box", 0, 0, 50, 50);
    screen.addChild(&box);
    // Unlike an entity, a screen that is disabled still passes input on to its children.
    screen.enabled = false;
    press(10, 10, 5000);
    EXPECT_EQ(with("1024").size(), 1u);
}

} // namespace
