/*
 * Finds joysticks through the Windows multimedia calls and turns changes in their state into axis
 * and button events for the input state. A scan adds new pads with their axis numbering and first
 * reading; each frame's poll then compares a fresh reading with the stored one, reports the
 * differences and stores the new one. Axis numbers are given out once, when a pad is added, and
 * the change handlers rely on them.
 */
#include "KorvWinCore.h"

#include "KorvCoreInput.h"

#include <algorithm>

namespace Korvid {

namespace {

constexpr DWORD POV_FORWARD = 0;
constexpr DWORD POV_RIGHT = 9000;
constexpr DWORD POV_BACKWARD = 18000;
constexpr DWORD POV_LEFT = 27000;

struct HatDirection {
    int horizontal = 0;
    int vertical = 0;
};

// A hat value in hundredths of a degree clockwise from forward, as right (+1) or
// left (-1) and backward (+1) or forward (-1).
HatDirection hatDirection(DWORD pov)
{
    HatDirection direction;
    // Must be tested first: the centred value lies above 27000 and would otherwise read as left
    // and forward.
    if (pov == JOY_POVCENTERED)
        return direction;
    // Diagonals set both parts: 4500 gives right and forward (1, -1), 9000 gives right alone (1,
    // 0), and 31500 gives left and forward (-1, -1).
    if (pov > POV_FORWARD && pov < POV_BACKWARD)
        direction.horizontal = 1;
    else if (pov > POV_BACKWARD)
        direction.horizontal = -1;
    if (pov > POV_RIGHT && pov < POV_LEFT)
        direction.vertical = 1;
    else if (pov < POV_RIGHT || pov > POV_LEFT)
        direction.vertical = -1;
    return direction;
}

UINT readPosition(UINT joystickID, JOYINFOEX* position)
{
    *position = JOYINFOEX();
    // joyGetPosEx requires the structure's size and the flags for the wanted values to be set
    // before the call.
    position->dwSize = sizeof(JOYINFOEX);
    position->dwFlags = JOY_RETURNALL;
    return joyGetPosEx(joystickID, position);
}

// Normalises a raw value to -1 at the range's minimum and +1 at its maximum. Values
// outside the range count as its nearest end; a range without width reads as centred.
float normalisedAxis(const Win32GamepadData::AxisRange& range, DWORD raw)
{
    if (range.maximum <= range.minimum)
        return 0.0f;
    // Clamped before the subtraction, which is unsigned and would wrap for a value below the
    // minimum. In a range of 0 to 1000, a raw 750 is the fraction 0.75 and comes out as 0.5.
    DWORD clamped = std::min(std::max(raw, range.minimum), range.maximum);
    double fraction = static_cast<double>(clamped - range.minimum) / static_cast<double>(range.maximum - range.minimum);
    return static_cast<float>(fraction * 2.0 - 1.0);
}

} // namespace

void Win32Core::initGamepad()
{
    nextDeviceID = 0;
    detectGamepads();
}

void Win32Core::shutdownGamepad() {}

void Win32Core::detectGamepads()
{
    lastGamepadDetect = getTicks();
    // This is the number of slots the driver supports, not of pads attached, so each slot is
    // probed by reading its position.
    UINT slots = joyGetNumDevs();
    for (UINT joystickID = 0; joystickID < slots; ++joystickID) {
        JOYINFOEX position;
        if (readPosition(joystickID, &position) != JOYERR_NOERROR)
            continue;
        JOYCAPS caps;
        if (joyGetDevCaps(joystickID, &caps, sizeof(JOYCAPS)) != JOYERR_NOERROR)
            continue;
        if (isKnownJoystick(joystickID))
            continue;
        addGamepad(joystickID, position, caps);
    }
}

bool Win32Core::isKnownJoystick(UINT joystickID) const
{
    return std::any_of(gamepads.begin(), gamepads.end(), [&](const std::unique_ptr<GamepadDeviceEntry>& device) {
        return device->privateData->joystickID == joystickID;
    });
}

// Axis numbers: X 0, Y 1, then each axis among Z, R, U, V that the pad has, then
// the hat's horizontal and vertical directions.
void Win32Core::addGamepad(UINT joystickID, const JOYINFOEX& position, const JOYCAPS& caps)
{
    const bool hasHat = (caps.wCaps & JOYCAPS_HASPOV) != 0;
    auto device = std::make_unique<GamepadDeviceEntry>();
    // The id is separate from the joystick slot: a pad unplugged and later found in the same slot
    // takes the next number.
    device->deviceID = nextDeviceID++;
    device->numAxes = static_cast<int>(caps.wNumAxes) + (hasHat ? 2 : 0);
    device->numButtons = caps.wNumButtons;

    auto data = std::make_unique<Win32GamepadData>();
    data->joystickID = joystickID;
    // The first reading is the baseline, so a stick already held to one side sends no event until
    // it moves.
    data->lastState = position;
    int nextAxis = 0;
    // Number and range are added together, so an axis number is also its index in axisRanges. A
    // pad with X, Y, R and a hat gets 0, 1 and 2 with ranges, then 3 and 4 for the hat without
    // them.
    auto addAxis = [&](int* axisIndex, UINT minimum, UINT maximum) {
        *axisIndex = nextAxis++;
        data->axisRanges.push_back({minimum, maximum});
    };
    addAxis(&data->xAxisIndex, caps.wXmin, caps.wXmax);
    addAxis(&data->yAxisIndex, caps.wYmin, caps.wYmax);
    if (caps.wCaps & JOYCAPS_HASZ)
        addAxis(&data->zAxisIndex, caps.wZmin, caps.wZmax);
    if (caps.wCaps & JOYCAPS_HASR)
        addAxis(&data->rAxisIndex, caps.wRmin, caps.wRmax);
    if (caps.wCaps & JOYCAPS_HASU)
        addAxis(&data->uAxisIndex, caps.wUmin, caps.wUmax);
    if (caps.wCaps & JOYCAPS_HASV)
        addAxis(&data->vAxisIndex, caps.wVmin, caps.wVmax);
    if (hasHat) {
        data->povXAxisIndex = nextAxis++;
        data->povYAxisIndex = nextAxis++;
    }
    device->privateData = std::move(data);

    // Copied first, because the device pointer is empty after the move into the list.
    uint32_t deviceID = device->deviceID;
    gamepads.push_back(std::move(device));
    input->addJoystick(deviceID);
}

// Rescans every few seconds, then polls each pad; an unplugged pad is removed and the
// pad that moves into its place is polled in the same pass.
void Win32Core::Gamepad_processEvents()
{
    // Unsigned subtraction stays right when the tick count wraps: from 4294967000 to 3000 is 3296
    // milliseconds, which is enough for a rescan.
    if (getTicks() - lastGamepadDetect > GAMEPAD_RESCAN_INTERVAL)
        detectGamepads();
    for (size_t i = 0; i < gamepads.size();) {
        if (pollGamepad(gamepads[i].get())) {
            ++i;
        } else {
            // Comes before the erase, which destroys the entry the id is read from.
            input->removeJoystick(gamepads[i]->deviceID);
            gamepads.erase(gamepads.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool Win32Core::pollGamepad(GamepadDeviceEntry* device)
{
    Win32GamepadData* data = device->privateData.get();
    JOYINFOEX position;
    UINT result = readPosition(data->joystickID, &position);
    if (result == JOYERR_UNPLUGGED)
        return false;
    // Other errors keep the pad and its old reading, so the next good poll reports the change
    // since the last good one.
    if (result != JOYERR_NOERROR)
        return true;

    // A reference, not a copy, so the stored state may be overwritten only after all comparisons
    // are done.
    const JOYINFOEX& last = data->lastState;
    const struct {
        DWORD oldValue;
        DWORD newValue;
        int axisIndex;
    } axes[] = {
        {last.dwXpos, position.dwXpos, data->xAxisIndex},
        {last.dwYpos, position.dwYpos, data->yAxisIndex},
        {last.dwZpos, position.dwZpos, data->zAxisIndex},
        {last.dwRpos, position.dwRpos, data->rAxisIndex},
        {last.dwUpos, position.dwUpos, data->uAxisIndex},
        {last.dwVpos, position.dwVpos, data->vAxisIndex},
    };
    for (const auto& axis : axes) {
        // An axis the pad lacks has index -1, which handleAxisChange ignores.
        if (axis.newValue != axis.oldValue)
            handleAxisChange(device, axis.axisIndex, axis.newValue);
    }
    if (position.dwPOV != last.dwPOV)
        handlePOVChange(device, last.dwPOV, position.dwPOV);
    if (position.dwButtons != last.dwButtons)
        handleButtonChange(device, last.dwButtons, position.dwButtons);
    data->lastState = position;
    return true;
}

void Win32Core::handleAxisChange(GamepadDeviceEntry* device, int axisIndex, DWORD value)
{
    const std::vector<Win32GamepadData::AxisRange>& ranges = device->privateData->axisRanges;
    // The check against the ranges protects the indexing below, as numAxes also counts the hat's
    // two axes, which have no range.
    if (axisIndex < 0 || axisIndex >= device->numAxes || static_cast<size_t>(axisIndex) >= ranges.size())
        return;
    input->joystickAxisMoved(
        static_cast<uint32_t>(axisIndex), normalisedAxis(ranges[axisIndex], value), device->deviceID);
}

void Win32Core::handlePOVChange(GamepadDeviceEntry* device, DWORD oldPOV, DWORD newPOV)
{
    const Win32GamepadData* data = device->privateData.get();
    if (data->povXAxisIndex < 0 || data->povYAxisIndex < 0)
        return;
    HatDirection before = hatDirection(oldPOV);
    HatDirection after = hatDirection(newPOV);
    // Each direction is reported only if it changed: going from 0 to 4500 sends horizontal 1 and
    // nothing for vertical, which stays at -1.
    if (after.horizontal != before.horizontal)
        input->joystickAxisMoved(
            static_cast<uint32_t>(data->povXAxisIndex), static_cast<float>(after.horizontal), device->deviceID);
    if (after.vertical != before.vertical)
        input->joystickAxisMoved(
            static_cast<uint32_t>(data->povYAxisIndex), static_cast<float>(after.vertical), device->deviceID);
}

void Win32Core::handleButtonChange(GamepadDeviceEntry* device, DWORD oldButtons, DWORD newButtons)
{
    // The button state has 32 bits, and shifting a 32-bit value by 32 or more is undefined.
    const uint32_t buttons = std::min<uint32_t>(device->numButtons, 32);
    for (uint32_t button = 0; button < buttons; ++button) {
        const DWORD bit = 1u << button;
        // Going from binary 101 to 110 sends up for button 0 and down for button 1, and skips
        // button 2, which is still held.
        if ((oldButtons & bit) == (newButtons & bit))
            continue;
        if (newButtons & bit)
            input->joystickButtonDown(button, device->deviceID);
        else
            input->joystickButtonUp(button, device->deviceID);
    }
}

} // namespace Korvid
