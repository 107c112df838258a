/*
 * Drives CoreInput through its setters and checks the events it dispatches and the state it keeps.
 * A Recorder listens to the input events and, inside each callback, stores a copy of the event
 * together with the button and key state readable at that moment. This lets the tests check
 * whether state is stored before or after the dispatch, as well as the order of the events. The
 * fixture gives each test a fresh input and recorder, and tests whose setup itself sends events
 * clear the recording before the part they examine. The last two tests look at InputEvent and its
 * checked conversion without the fixture.
 */
#include "KorvCoreInput.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Korvid;

namespace {

// What one listener saw of one event, including the state it could read meanwhile.
struct Received {
    int code;
    // Held by value, so the fields can be examined after the dispatch has ended.
    InputEvent event;
    bool leftButtonDown;
    // State of the key named by the event itself; mouse events carry key 0, so for them this says
    // nothing of interest.
    bool keyDown;
};

// Registers itself with the input on construction and keeps a reference to it, so the input must
// outlive the recorder.
class Recorder : public EventHandler {
public:
    explicit Recorder(CoreInput& input)
        : input(input)
    {
        // Covers a whole range of codes, which relies on the input event codes being consecutive
        // between these two constants.
        for (int code = EVENT_MOUSEDOWN; code <= EVENT_TOUCHES_ENDED; ++code) {
            input.addEventListener(this, code);
        }
    }

    void handleEvent(Event* event) override
    {
        // The conversion answers null for an event that is not an InputEvent. The assertion then
        // ends this callback alone; the test body goes on and sees a shorter recording.
        InputEvent* inputEvent = CoreInput::createEvent(event);
        ASSERT_NE(inputEvent, nullptr);
        EXPECT_EQ(event->getDispatcher(), &input);
        // The state is read here, during the dispatch, because by the time the test examines it
        // the input may have changed.
        received.push_back({event->getEventCode(), *inputEvent, input.getMouseButtonState(MOUSE_BUTTON1),
            input.getKeyState(inputEvent->key)});
    }

    // Reduces the recording to its event codes, so that one comparison checks number, kind and
    // order. Tests assert it first, since they index into the recording afterwards.
    std::vector<int> codes() const
    {
        std::vector<int> result;
        for (const Received& r : received) {
            result.push_back(r.code);
        }
        return result;
    }

    CoreInput& input;
    std::vector<Received> received;
};

class CoreInputTest : public testing::Test {
protected:
    // Scans the stored array directly instead of asking getKeyState, so a write that landed on the
    // wrong key is noticed too.
    bool anyKeyDown() const
    {
        for (bool down : input.keyboardState) {
            if (down) {
                return true;
            }
        }
        return false;
    }

    // Must be declared before the recorder, whose constructor registers with it; members are built
    // in declaration order and destroyed in reverse.
    CoreInput input;
    Recorder recorder{input};
};

// Exact comparison of doubles is fine here because the tests use small whole numbers, which are
// represented exactly.
void expectTouch(const TouchInfo& touch, int32_t id, double x, double y)
{
    EXPECT_EQ(touch.id, id);
    EXPECT_EQ(touch.position.x, x);
    EXPECT_EQ(touch.position.y, y);
}

} // namespace

TEST_F(CoreInputTest, KeyStateIsStoredBeforeTheEventGoesOut)
{
    // The press carries a character and the release carries 0, so the two events can be told apart
    // by charCode as well as by their times.
    input.setKeyState(KEY_A, u'A', true, 120);
    input.setKeyState(KEY_A, 0, false, 130);

    ASSERT_EQ(recorder.codes(), (std::vector<int>{EVENT_KEYDOWN, EVENT_KEYUP}));
    const Received& down = recorder.received[0];
    EXPECT_EQ(down.event.key, 97);
    EXPECT_EQ(down.event.charCode, u'A');
    EXPECT_EQ(down.event.timestamp, 120);
    // The listener already sees the key as down during the press and, further below, as up during
    // the release. Handlers that query the input may rely on this.
    EXPECT_TRUE(down.keyDown);
    EXPECT_EQ(down.event.mousePosition.x, 0.0);
    EXPECT_EQ(down.event.mouseButton, 0);
    EXPECT_EQ(down.event.getEventType(), String("InputEvent"));

    const Received& up = recorder.received[1];
    EXPECT_EQ(up.event.key, 97);
    EXPECT_EQ(up.event.charCode, 0);
    EXPECT_EQ(up.event.timestamp, 130);
    EXPECT_FALSE(up.keyDown);
    EXPECT_FALSE(input.getKeyState(KEY_A));
}

TEST_F(CoreInputTest, KeyCodesOutsideTheStateAreDispatchedButNotStored)
{
    // 512 is the first code past the state, and the rest cover larger and negative values. A code
    // that was masked into range would show up in anyKeyDown: 600 modulo 512 would mark key 88,
    // for example.
    for (KorvKEY key : {512, 600, -1, -100000, 1 << 30}) {
        SCOPED_TRACE(key);
        recorder.received.clear();
        input.setKeyState(key, u'x', true, 5);
        ASSERT_EQ(recorder.codes(), std::vector<int>{EVENT_KEYDOWN});
        EXPECT_EQ(recorder.received[0].event.key, key);
        EXPECT_FALSE(input.getKeyState(key));
        EXPECT_FALSE(anyKeyDown());
    }
    // The two ends of the valid range, 511 and 0, must still be stored, which guards against a
    // bounds check that is off by one.
    input.setKeyState(511, 0, true, 5);
    EXPECT_TRUE(input.getKeyState(511));
    input.setKeyState(0, 0, true, 5);
    EXPECT_TRUE(input.getKeyState(0));
}

// Buttons work the opposite way to keys: during the callback a listener still reads the previous
// state. Changing this order would alter what handlers see when they query the button.
TEST_F(CoreInputTest, MouseButtonEventGoesOutBeforeTheStateIsStored)
{
    input.setMousePosition(10, 20, 1);
    input.setMouseButtonState(MOUSE_BUTTON1, true, 2);
    input.setMouseButtonState(MOUSE_BUTTON1, false, 3);
    input.setMouseButtonState(MOUSE_BUTTON3, true, 4);

    ASSERT_EQ(recorder.codes(), (std::vector<int>{EVENT_MOUSEMOVE, EVENT_MOUSEDOWN, EVENT_MOUSEUP, EVENT_MOUSEDOWN}));
    const Received& move = recorder.received[0];
    EXPECT_EQ(move.event.mousePosition.x, 10.0);
    EXPECT_EQ(move.event.mousePosition.y, 20.0);
    EXPECT_EQ(move.event.timestamp, 1);

    const Received& down = recorder.received[1];
    // The press is being reported, yet the stored state still says up; on the release below it
    // still says down.
    EXPECT_FALSE(down.leftButtonDown);
    EXPECT_EQ(down.event.mouseButton, MOUSE_BUTTON1);
    EXPECT_EQ(down.event.mousePosition.x, 10.0);
    EXPECT_EQ(down.event.mousePosition.y, 20.0);
    EXPECT_EQ(down.event.timestamp, 2);
    EXPECT_EQ(down.event.key, 0);

    EXPECT_TRUE(recorder.received[2].leftButtonDown);
    EXPECT_EQ(recorder.received[2].event.timestamp, 3);
    EXPECT_EQ(recorder.received[3].event.mouseButton, MOUSE_BUTTON3);

    // After the calls have returned the state is up to date, and each button is tracked
    // separately.
    EXPECT_FALSE(input.getMouseButtonState(MOUSE_BUTTON1));
    EXPECT_FALSE(input.getMouseButtonState(MOUSE_BUTTON2));
    EXPECT_TRUE(input.getMouseButtonState(MOUSE_BUTTON3));
}

TEST_F(CoreInputTest, UnknownMouseButtonsAreIgnored)
{
    // Simulation is switched on so that an unknown button would also be caught if it produced a
    // touch event.
    input.simulateTouchWithMouse = true;
    for (int32_t button : {3, -1, 1000}) {
        input.setMouseButtonState(button, true, 1);
        EXPECT_FALSE(input.getMouseButtonState(button));
    }
    EXPECT_TRUE(recorder.received.empty());
    // The array is checked directly as well, since the getter answers false for these numbers
    // whatever was written.
    EXPECT_FALSE(input.mouseButtonState[0] || input.mouseButtonState[1] || input.mouseButtonState[2]);
}

TEST_F(CoreInputTest, WheelEventsCarryTheMousePosition)
{
    input.setMousePosition(3, 4, 0);
    // Drops the move event from the setup, so the indices below count wheel events alone.
    recorder.received.clear();
    input.mouseWheelUp(7);
    input.mouseWheelDown(8);

    ASSERT_EQ(recorder.codes(), (std::vector<int>{EVENT_MOUSEWHEEL_UP, EVENT_MOUSEWHEEL_DOWN}));
    for (const Received& wheel : recorder.received) {
        EXPECT_EQ(wheel.event.mousePosition.x, 3.0);
        EXPECT_EQ(wheel.event.mousePosition.y, 4.0);
    }
    EXPECT_EQ(recorder.received[0].event.timestamp, 7);
    EXPECT_EQ(recorder.received[1].event.timestamp, 8);
}

TEST_F(CoreInputTest, DeltaIsStoredWithoutAnEvent)
{
    // The delta is independent of the position: setting it leaves the position at 0 and notifies
    // nobody.
    input.setDeltaPosition(-5, 6);
    EXPECT_EQ(input.getMouseDelta().x, -5.0);
    EXPECT_EQ(input.getMouseDelta().y, 6.0);
    EXPECT_EQ(input.getMousePosition().x, 0.0);
    EXPECT_TRUE(recorder.received.empty());
}

TEST_F(CoreInputTest, LeftButtonSimulatesTouchesAfterTheMouseEvent)
{
    // The right order is mouse event first, touch second. The press of button 2 gives no touch,
    // and neither does the last move, because the left button is up again by then. Of the nine
    // events, the touches are therefore at indices 3, 5 and 7.
    input.simulateTouchWithMouse = true;
    input.setMousePosition(10, 20, 1);
    input.setMouseButtonState(MOUSE_BUTTON2, true, 2);
    input.setMouseButtonState(MOUSE_BUTTON1, true, 3);
    input.setMousePosition(11, 21, 4);
    input.setMouseButtonState(MOUSE_BUTTON1, false, 5);
    input.setMousePosition(12, 22, 6);

    ASSERT_EQ(recorder.codes(),
        (std::vector<int>{EVENT_MOUSEMOVE, EVENT_MOUSEDOWN, EVENT_MOUSEDOWN, EVENT_TOUCHES_BEGAN, EVENT_MOUSEMOVE,
            EVENT_TOUCHES_MOVED, EVENT_MOUSEUP, EVENT_TOUCHES_ENDED, EVENT_MOUSEMOVE}));

    const Received& began = recorder.received[3];
    ASSERT_EQ(began.event.touches.size(), 1u);
    expectTouch(began.event.touches[0], 0, 10, 20);
    expectTouch(began.event.touch, 0, 10, 20);
    EXPECT_EQ(began.event.timestamp, 3);

    const Received& moved = recorder.received[5];
    ASSERT_EQ(moved.event.touches.size(), 1u);
    expectTouch(moved.event.touches[0], 0, 11, 21);
    EXPECT_EQ(moved.event.timestamp, 4);

    const Received& ended = recorder.received[7];
    ASSERT_EQ(ended.event.touches.size(), 1u);
    // A release has no position of its own, so the ended touch repeats the last mouse position, 11
    // and 21, and not the point where the press began.
    expectTouch(ended.event.touches[0], 0, 11, 21);
    EXPECT_EQ(ended.event.timestamp, 5);
}

TEST_F(CoreInputTest, TouchEventsCarryTheTouchAndTheList)
{
    TouchInfo first{1, Vector2(1, 2)};
    TouchInfo second{2, Vector2(3, 4)};
    input.touchesBegan(first, {first, second}, 10);
    input.touchesMoved(second, {second}, 11);
    // An ended touch may come with an empty list, as when the last finger lifts; the event must
    // still go out.
    input.touchesEnded(first, {}, 12);

    ASSERT_EQ(recorder.codes(), (std::vector<int>{EVENT_TOUCHES_BEGAN, EVENT_TOUCHES_MOVED, EVENT_TOUCHES_ENDED}));
    const InputEvent& began = recorder.received[0].event;
    expectTouch(began.touch, 1, 1, 2);
    ASSERT_EQ(began.touches.size(), 2u);
    expectTouch(began.touches[1], 2, 3, 4);
    EXPECT_EQ(began.timestamp, 10);
    expectTouch(recorder.received[1].event.touch, 2, 3, 4);
    EXPECT_EQ(recorder.received[1].event.timestamp, 11);
    EXPECT_TRUE(recorder.received[2].event.touches.empty());
}

TEST_F(CoreInputTest, ClearInputReleasesKeysAndButtonsSilently)
{
    input.setMousePosition(8, 9, 0);
    input.setDeltaPosition(1, 1);
    input.addJoystick(4);
    input.setKeyState(KEY_F4, 0, true, 0);
    input.setKeyState(KEY_SPACE, 0, true, 0);
    input.setMouseButtonState(MOUSE_BUTTON2, true, 0);
    recorder.received.clear();

    // Held keys and buttons are released without up events, so a listener that tracks presses by
    // itself is not told. Mouse position, delta and attached gamepads survive the call.
    input.clearInput();

    EXPECT_TRUE(recorder.received.empty());
    EXPECT_FALSE(anyKeyDown());
    EXPECT_FALSE(input.getMouseButtonState(MOUSE_BUTTON2));
    EXPECT_EQ(input.getMousePosition().x, 8.0);
    EXPECT_EQ(input.getMouseDelta().x, 1.0);
    EXPECT_EQ(input.getNumJoysticks(), 1u);
}

TEST_F(CoreInputTest, GamepadsAreAddedAndRemovedWithTheirPositions)
{
    input.addJoystick(7);
    input.addJoystick(9);
    input.removeJoystick(7);
    // The repeated removal finds no such device and must not send a second detach event.
    input.removeJoystick(7);

    ASSERT_EQ(recorder.codes(),
        (std::vector<int>{EVENT_JOYDEVICE_ATTACHED, EVENT_JOYDEVICE_ATTACHED, EVENT_JOYDEVICE_DETACHED}));
    EXPECT_EQ(recorder.received[0].event.joystickDeviceID, 7u);
    EXPECT_EQ(recorder.received[0].event.joystickIndex, 0u);
    EXPECT_EQ(recorder.received[1].event.joystickDeviceID, 9u);
    EXPECT_EQ(recorder.received[1].event.joystickIndex, 1u);
    EXPECT_EQ(recorder.received[2].event.joystickDeviceID, 7u);
    // The detach event reports the position the gamepad held before it was removed.
    EXPECT_EQ(recorder.received[2].event.joystickIndex, 0u);

    // Removal closes the gap: device 9 moves from index 1 to 0, so an index is valid only until
    // the next removal, while the device ID stays the same.
    ASSERT_EQ(input.getNumJoysticks(), 1u);
    EXPECT_EQ(input.getJoystickInfoByIndex(0)->deviceID, 9u);
    EXPECT_EQ(input.getJoystickInfoByIndex(1), nullptr);
    EXPECT_EQ(input.getJoystickInfoByID(7), nullptr);
}

TEST_F(CoreInputTest, GamepadButtonsAndAxesReportTheCurrentPosition)
{
    input.addJoystick(7);
    input.addJoystick(9);
    // Device 9 was attached at index 1; after this removal its events must carry index 0, which
    // shows that the index is looked up anew and not remembered from the attachment.
    input.removeJoystick(7);
    recorder.received.clear();

    input.joystickButtonDown(5, 9);
    input.joystickAxisMoved(2, -0.5f, 9);
    input.joystickButtonUp(5, 9);

    ASSERT_EQ(recorder.codes(), (std::vector<int>{EVENT_JOYBUTTON_DOWN, EVENT_JOYAXIS_MOVED, EVENT_JOYBUTTON_UP}));
    const InputEvent& down = recorder.received[0].event;
    EXPECT_EQ(down.joystickDeviceID, 9u);
    EXPECT_EQ(down.joystickButton, 5u);
    EXPECT_EQ(down.joystickIndex, 0u);
    const InputEvent& axis = recorder.received[1].event;
    EXPECT_EQ(axis.joystickDeviceID, 9u);
    EXPECT_EQ(axis.joystickAxis, 2u);
    EXPECT_EQ(axis.joystickAxisValue, -0.5f);
    EXPECT_EQ(axis.joystickIndex, 0u);
    EXPECT_EQ(recorder.received[2].event.joystickButton, 5u);

    // The axis keeps its last value until it moves again, while the button follows its release.
    const JoystickInfo* pad = input.getJoystickInfoByIndex(0);
    EXPECT_FALSE(pad->joystickButtonState[5]);
    EXPECT_EQ(pad->joystickAxis[2], -0.5f);
}

TEST_F(CoreInputTest, GamepadCallsOutsideTheStateDoNothing)
{
    input.addJoystick(3);
    recorder.received.clear();

    // The first three calls name an unattached device. The next four use a known one with an index
    // just past the end or the largest unsigned value, which would pass as -1 if the check were
    // made on a signed number.
    input.joystickButtonDown(0, 99);
    input.joystickAxisMoved(0, 1.0f, 99);
    input.removeJoystick(99);
    input.joystickButtonDown(JoystickInfo::MAX_BUTTONS, 3);
    input.joystickButtonDown(0xFFFFFFFFu, 3);
    input.joystickAxisMoved(JoystickInfo::MAX_AXES, 1.0f, 3);
    input.joystickAxisMoved(0xFFFFFFFFu, 1.0f, 3);

    EXPECT_TRUE(recorder.received.empty());
    // The pointer is used again after the calls below; no gamepad is added or removed in between.
    const JoystickInfo* pad = input.getJoystickInfoByID(3);
    for (bool down : pad->joystickButtonState) {
        EXPECT_FALSE(down);
    }
    for (float value : pad->joystickAxis) {
        EXPECT_EQ(value, 0.0f);
    }
    // The highest valid button and axis must still work, so the limits are exclusive and not one
    // too low.
    input.joystickButtonDown(JoystickInfo::MAX_BUTTONS - 1, 3);
    input.joystickAxisMoved(JoystickInfo::MAX_AXES - 1, 1.0f, 3);
    EXPECT_TRUE(pad->joystickButtonState[JoystickInfo::MAX_BUTTONS - 1]);
    EXPECT_EQ(pad->joystickAxis[JoystickInfo::MAX_AXES - 1], 1.0f);
}

// Each constructor fills one group of fields, and the rest must be zero or empty, so a handler can
// read an unrelated field without meeting leftover values.
TEST(InputEvent, ConstructorsFillOnlyTheirFields)
{
    InputEvent mouse(Vector2(1.5, 2.5), 40);
    EXPECT_EQ(mouse.getMousePosition().x, 1.5);
    EXPECT_EQ(mouse.getMousePosition().y, 2.5);
    EXPECT_EQ(mouse.timestamp, 40);
    EXPECT_EQ(mouse.getKey(), 0);

    InputEvent key(KEY_RETURN, u'\r', 41);
    EXPECT_EQ(key.keyCode(), KEY_RETURN);
    EXPECT_EQ(key.charCode, u'\r');
    EXPECT_EQ(key.getMouseButton(), 0);
    EXPECT_EQ(key.getMousePosition().x, 0.0);
    EXPECT_EQ(key.joystickAxisValue, 0.0f);
    EXPECT_TRUE(key.touches.empty());
    EXPECT_EQ(key.getEventType(), String("InputEvent"));
}

TEST(InputEvent, CreateEventAcceptsOnlyInputEvents)
{
    InputEvent input;
    Event plain;
    // The same pointer comes back, so the result is a view of the caller's event and not a new
    // object to free.
    EXPECT_EQ(CoreInput::createEvent(&input), &input);
    // A plain Event gives null, which callers have to check before using the result.
    EXPECT_EQ(CoreInput::createEvent(&plain), nullptr);
}
