/*
 * Checks how the core finds gamepads, polls them and turns raw axis, hat and button values into
 * input events. Some tests plug in a virtual SDL pad and run the core's update or its gamepad
 * step; others build a pad entry by hand and call the handlers for a single change. Either way the
 * events end in the fixture's recorder, whose list the tests compare. In the code lists, 1039 and
 * 1040 are a button going down and up, 1041 an axis moving, and 1042 and 1043 a pad arriving and
 * leaving.
 */
#include "KorvWin32TestCore.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using KorvTest::SeenInput;

// A virtual pad of SDL's: three axes (X, Y, Z), four buttons and a hat.
class VirtualPad {
public:
    VirtualPad()
    {
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 4, 1);
        // The calls that set axes, buttons and the hat need an opened joystick, not a device
        // index.
        joystick = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    }
    ~VirtualPad() { unplug(); }

    bool isValid() const { return joystick != nullptr; }
    void setAxis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick, axis, value); }
    void setButton(int button, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void setHat(Uint8 hat) { SDL_JoystickSetVirtualHat(joystick, 0, hat); }

    void unplug()
    {
        // The destructor calls this again after a test has unplugged the pad by hand, so a second
        // call must do nothing.
        if (!joystick)
            return;
        // Read before the close, after which the pointer is no longer valid. Detaching wants a
        // device index, and those shift as pads come and go, so the pad is found again by this id.
        SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == instance)
                SDL_JoystickDetachVirtual(index);
        }
    }

private:
    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

class Gamepads : public KorvTest::Win32CoreFixture {
protected:
    // A pad built by hand with the given axis ranges, known to the input state.
    Korvid::GamepadDeviceEntry handMadePad(std::vector<Korvid::Win32GamepadData::AxisRange> ranges, bool hasHat)
    {
        Korvid::GamepadDeviceEntry pad;
        pad.deviceID = 7;
        // A hat counts as two more axes placed after the real ones: with three ranges they get
        // indices 3 and 4, and the pad has 5 axes.
        pad.numAxes = static_cast<int>(ranges.size()) + (hasHat ? 2 : 0);
        pad.numButtons = 4;
        pad.privateData = std::make_unique<Korvid::Win32GamepadData>();
        pad.privateData->axisRanges = ranges;
        if (hasHat) {
            pad.privateData->povXAxisIndex = static_cast<int>(ranges.size());
            pad.privateData->povYAxisIndex = static_cast<int>(ranges.size()) + 1;
        }
        core->getInput()->addJoystick(7);
        // Adding the joystick is itself reported, so the record is emptied to leave only what the
        // test causes.
        recorder.seen.clear();
        return pad;
    }

    struct AxisEvent {
        uint32_t axis;
        float value;
    };

    std::vector<AxisEvent> axisEvents() const
    {
        std::vector<AxisEvent> events;
        for (const SeenInput& seen : recorder.seen) {
            if (seen.code == Korvid::EVENT_JOYAXIS_MOVED)
                events.push_back({seen.joystickAxis, seen.joystickAxisValue});
        }
        return events;
    }
};

TEST_F(Gamepads, PadPresentAtStartIsPolledForAxesHatAndButtonsUntilUnplugged)
{
    // Plugged in before the core opens, so the scan at the start finds it.
    VirtualPad pad;
    ASSERT_TRUE(pad.isValid()) << SDL_GetError();
    openCore();
    ASSERT_EQ(core->getGamepads().size(), 1u);
    EXPECT_EQ(core->getGamepads()[0]->numAxes, 5) << "three axes and the hat's two";
    EXPECT_EQ(core->getInput()->getNumJoysticks(), 1u);
    core->Update();
    EXPECT_TRUE(recorder.seen.empty()) << "the position read when found is no change";

    pad.setAxis(0, 32767);
    pad.setAxis(1, -32768);
    pad.setButton(2, true);
    pad.setHat(SDL_HAT_RIGHTUP);
    core->Update();
    std::vector<AxisEvent> axes = axisEvents();
    // Axis 2 was not moved and sends nothing, which leaves two stick axes and the two hat axes.
    ASSERT_EQ(axes.size(), 4u);
    EXPECT_EQ(axes[0].axis, 0u);
    EXPECT_FLOAT_EQ(axes[0].value, 1.0f);
    EXPECT_EQ(axes[1].axis, 1u);
    EXPECT_FLOAT_EQ(axes[1].value, -1.0f);
    EXPECT_EQ(axes[2].axis, 3u);
    EXPECT_FLOAT_EQ(axes[2].value, 1.0f);
    EXPECT_EQ(axes[3].axis, 4u);
    // Up on the hat is negative, in line with forward in the hat cases further down.
    EXPECT_FLOAT_EQ(axes[3].value, -1.0f);
    EXPECT_EQ(recorder.codes(), (std::vector<int>{1041, 1041, 1041, 1041, 1039}));
    EXPECT_EQ(recorder.seen.back().joystickButton, 2u);
    EXPECT_EQ(recorder.seen.back().joystickDeviceID, 0u);

    recorder.seen.clear();
    pad.setButton(2, false);
    core->Update();
    EXPECT_EQ(recorder.codes(), (std::vector<int>{1040}));

    recorder.seen.clear();
    pad.unplug();
    core->Update();
    EXPECT_EQ(recorder.codes(), (std::vector<int>{1043}));
    EXPECT_TRUE(core->getGamepads().empty());
    EXPECT_EQ(core->getInput()->getNumJoysticks(), 0u);
}

TEST_F(Gamepads, PadPluggedInLaterIsFoundByTheRescanAfterThreeSecondsWithANewId)
{
    openCore();
    core->clock = 1000;
    // Sets the time of the last scan to 1000, from which the three seconds are counted.
    core->detectGamepads();
    VirtualPad first;
    ASSERT_TRUE(first.isValid()) << SDL_GetError();

    core->clock = 4000;
    core->Gamepad_processEvents();
    EXPECT_TRUE(recorder.seen.empty()) << "not more than 3000 ms since the last scan";
    core->clock = 4001;
    core->Gamepad_processEvents();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{1042}));
    EXPECT_EQ(recorder.seen[0].joystickDeviceID, 0u);

    first.unplug();
    VirtualPad second;
    ASSERT_TRUE(second.isValid());
    recorder.seen.clear();
    // The last scan ran at 4001, so 7002 is the first time more than 3000 ms later.
    core->clock = 7002;
    core->Gamepad_processEvents();
    // The scan for new pads comes before the old ones are polled, so the arrival is reported ahead
    // of the loss.
    ASSERT_EQ(recorder.codes(), (std::vector<int>{1042, 1043}));
    EXPECT_EQ(recorder.seen[0].joystickDeviceID, 1u) << "ids are never given out twice";
    EXPECT_EQ(recorder.seen[1].joystickDeviceID, 0u);
}

TEST_F(Gamepads, UnpluggingTheFirstOfTwoStillPollsTheSecondInTheSameFrame)
{
    VirtualPad first;
    VirtualPad second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    openCore();
    ASSERT_EQ(core->getGamepads().size(), 2u);

    // Both changes are made before a single polling step, so removing the first pad from the list
    // must not make the loop pass over the second.
    first.unplug();
    second.setButton(0, true);
    second.setButton(3, true);
    core->Gamepad_processEvents();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{1043, 1039, 1039}));
    EXPECT_EQ(recorder.seen[0].joystickDeviceID, 0u);
    EXPECT_EQ(recorder.seen[1].joystickDeviceID, 1u);
    EXPECT_EQ(recorder.seen[1].joystickButton, 0u);
    EXPECT_EQ(recorder.seen[2].joystickButton, 3u);
    EXPECT_EQ(recorder.seen[1].joystickIndex, 0u) << "the second pad moved to the front";
}

// The value is compared only when reported is true; otherwise the test expects no event.
struct AxisCase {
    const char* name;
    int axis;
    DWORD raw;
    bool reported;
    float value;
};

// GoogleTest uses this to show a failing case by name instead of by its raw bytes.
void PrintTo(const AxisCase& c, std::ostream* out)
{
    *out << c.name;
}

class AxisNormalisation : public Gamepads, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(AxisNormalisation, MapsTheRawRangeOntoMinusOneToOne)
{
    openCore();
    const AxisCase& c = GetParam();
    // Axis 0 has the full range, axis 1 one that does not start at zero, and axis 2 one without
    // width.
    Korvid::GamepadDeviceEntry pad = handMadePad({{0, 65535}, {100, 200}, {50, 50}}, false);
    core->handleAxisChange(&pad, c.axis, c.raw);
    std::vector<AxisEvent> events = axisEvents();
    if (!c.reported) {
        EXPECT_TRUE(events.empty());
        return;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].axis, static_cast<uint32_t>(c.axis));
    EXPECT_FLOAT_EQ(events[0].value, c.value);
}

// The position in the range is stretched to run from -1 to 1: 125 in 100 to 200 is a quarter of
// the way, and 0.25 * 2 - 1 = -0.5. Raw values are first held to the range, so 20 counts as 100. A
// range of 50 to 50 has no width to divide by and reads 0. The names become part of the test
// names, so they hold only letters and must differ.
INSTANTIATE_TEST_SUITE_P(Cases, AxisNormalisation,
    ::testing::Values(AxisCase{"Minimum", 0, 0, true, -1.0f}, AxisCase{"Maximum", 0, 65535, true, 1.0f},
        AxisCase{"Halfway", 1, 150, true, 0.0f}, AxisCase{"OffsetMinimum", 1, 100, true, -1.0f},
        AxisCase{"QuarterWay", 1, 125, true, -0.5f}, AxisCase{"BelowTheRangeCountsAsItsMinimum", 1, 20, true, -1.0f},
        AxisCase{"AboveTheRangeCountsAsItsMaximum", 1, 250, true, 1.0f},
        AxisCase{"RangeWithoutWidthReadsCentred", 2, 50, true, 0.0f},
        AxisCase{"NegativeAxisIgnored", -1, 10, false, 0.0f}, AxisCase{"AxisBeyondThePadIgnored", 3, 10, false, 0.0f}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

struct HatCase {
    const char* name;
    // Hat positions are in hundredths of a degree, clockwise from forward, so 9000 is right;
    // JOY_POVCENTERED stands for no direction.
    DWORD from;
    DWORD to;
    std::vector<std::pair<uint32_t, float>> reported; // hat axes 3 (horizontal) and 4 (vertical)
};

void PrintTo(const HatCase& c, std::ostream* out)
{
    *out << c.name;
}

class HatToAxes : public Gamepads, public ::testing::WithParamInterface<HatCase> {};

TEST_P(HatToAxes, ReportsTheDirectionsThatChanged)
{
    openCore();
    const HatCase& c = GetParam();
    Korvid::GamepadDeviceEntry pad = handMadePad({{0, 65535}, {0, 65535}, {0, 65535}}, true);
    core->handlePOVChange(&pad, c.from, c.to);
    std::vector<AxisEvent> events = axisEvents();
    // Stops on a different count, so the loop cannot index past the end of the expected list.
    ASSERT_EQ(events.size(), c.reported.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].axis, c.reported[i].first) << i;
        EXPECT_FLOAT_EQ(events[i].value, c.reported[i].second) << i;
    }
}

// A position is split into a horizontal and a vertical part and only a part that changed is
// reported. From 0 to 18000 the vertical goes from -1 to 1 while the horizontal stays 0, so axis 4
// alone is sent. A diagonal such as 4500 sets both parts fully.
INSTANTIATE_TEST_SUITE_P(Cases, HatToAxes,
    ::testing::Values(HatCase{"CentredToForwardRight", JOY_POVCENTERED, 4500, {{3, 1.0f}, {4, -1.0f}}},
        HatCase{"ForwardRightToCentred", 4500, JOY_POVCENTERED, {{3, 0.0f}, {4, 0.0f}}},
        HatCase{"ForwardToBackwardOnlyVertical", 0, 18000, {{4, 1.0f}}},
        HatCase{"RightToLeftOnlyHorizontal", 9000, 27000, {{3, -1.0f}}},
        HatCase{"CentredToBackwardLeft", JOY_POVCENTERED, 22500, {{3, -1.0f}, {4, 1.0f}}},
        HatCase{"SameDirectionNothing", 4500, 4500, {}}),
    [](const ::testing::TestParamInfo<HatCase>& info) { return std::string(info.param.name); });

TEST_F(Gamepads, PadWithoutHatReportsNoHatAxes)
{
    openCore();
    Korvid::GamepadDeviceEntry pad = handMadePad({{0, 65535}, {0, 65535}}, false);
    core->handlePOVChange(&pad, JOY_POVCENTERED, 9000);
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(Gamepads, ButtonsReportEachChangedBitInOrder)
{
    openCore();
    Korvid::GamepadDeviceEntry pad = handMadePad({{0, 65535}, {0, 65535}}, false);
    // Bits 0 and 3 are newly set, giving buttons 0 and 3 from the lowest up; the next call clears
    // bit 3 alone and reports one release.
    core->handleButtonChange(&pad, 0, 0b1001);
    core->handleButtonChange(&pad, 0b1001, 0b0001);
    core->handleButtonChange(&pad, 0, 1u << 9); // beyond the pad's four buttons

    ASSERT_EQ(recorder.codes(), (std::vector<int>{1039, 1039, 1040}));
    EXPECT_EQ(recorder.seen[0].joystickButton, 0u);
    EXPECT_EQ(recorder.seen[1].joystickButton, 3u);
    EXPECT_EQ(recorder.seen[2].joystickButton, 3u);
}

} // namespace
