/*
 * Presents SDL joysticks as numbered slots that callers poll. joyGetNumDevs starts the joystick
 * subsystem and is the one call that fills slots, so it has to run before joyGetPosEx or
 * joyGetDevCaps can find a device, and again to notice new ones. Those two look a slot up through
 * attachedJoystick, which closes a device that has gone; the freed number may then pass to another
 * device.
 */
#include "KorvPlatformInternal.h"

#include <algorithm>
#include <array>

namespace {

// Joystick numbers are slots: a device keeps its slot until it is reported unplugged.
constexpr UINT slotCount = 16;
// The order is X, Y, Z, R, U, V wherever axes are indexed below.
constexpr int axisCount = 6;

// Both fields are set and reset together. An instance of -1 marks a free slot and matches no
// device, as openNewDevices skips negative ids.
struct Slot {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};

std::array<Slot, slotCount>& slots()
{
    static std::array<Slot, slotCount> table;
    return table;
}

bool isOpen(SDL_JoystickID instance)
{
    return std::any_of(slots().begin(), slots().end(), [&](const Slot& slot) { return slot.instance == instance; });
}

// Gives every attached device that has no slot the first free one.
void openNewDevices()
{
    SDL_JoystickUpdate();
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
        SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
        if (instance < 0 || isOpen(instance))
            continue;
        auto freeSlot = std::find_if(slots().begin(), slots().end(), [](const Slot& slot) { return !slot.joystick; });
        // With the table full no later device could be placed either, so the scan ends.
        if (freeSlot == slots().end())
            return;
        SDL_Joystick* joystick = SDL_JoystickOpen(device);
        // A device that fails to open leaves the slot free and is tried again on the next scan.
        if (joystick)
            *freeSlot = Slot{joystick, instance};
    }
}

// The slot's device, or null once it has gone (the slot is then freed).
SDL_Joystick* attachedJoystick(UINT joystickId)
{
    if (joystickId >= slotCount)
        return nullptr;
    Slot& slot = slots()[joystickId];
    if (slot.joystick && !SDL_JoystickGetAttached(slot.joystick)) {
        SDL_JoystickClose(slot.joystick);
        slot = Slot();
    }
    return slot.joystick;
}

// Shifts SDL's signed range to 0..65535, the range joyGetDevCaps reports: -32768 becomes 0, 0
// becomes 32768 and 32767 becomes 65535. An axis the device lacks reads as centred.
DWORD rawAxis(SDL_Joystick* joystick, int axis)
{
    if (axis >= SDL_JoystickNumAxes(joystick))
        return 32768;
    return static_cast<DWORD>(SDL_JoystickGetAxis(joystick, axis) + 32768);
}

// Hat directions in hundredths of a degree clockwise from forward.
DWORD pointOfView(SDL_Joystick* joystick)
{
    if (SDL_JoystickNumHats(joystick) == 0)
        return JOY_POVCENTERED;
    // Only the first hat is read. SDL combines direction bits, so each diagonal has its own case,
    // and anything else counts as centred.
    switch (SDL_JoystickGetHat(joystick, 0)) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return JOY_POVCENTERED;
    }
}

} // namespace

UINT joyGetNumDevs()
{
    if (!KorvPlatform::startSDL(SDL_INIT_JOYSTICK))
        return 0;
    SDL_PumpEvents();
    openNewDevices();
    // This is the number of slots, not of attached devices; callers find out which are in use by
    // asking for each one.
    return slotCount;
}

UINT joyGetPosEx(UINT joystickId, JOYINFOEX* info)
{
    if (!info || joystickId >= slotCount)
        return JOYERR_PARMS;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK))
        return JOYERR_UNPLUGGED;
    SDL_JoystickUpdate();
    SDL_Joystick* joystick = attachedJoystick(joystickId);
    if (!joystick)
        return JOYERR_UNPLUGGED;
    DWORD* axes[axisCount] = {&info->dwXpos, &info->dwYpos, &info->dwZpos, &info->dwRpos, &info->dwUpos, &info->dwVpos};
    for (int axis = 0; axis < axisCount; ++axis)
        *axes[axis] = rawAxis(joystick, axis);
    info->dwButtons = 0;
    info->dwButtonNumber = 0;
    // dwButtons has 32 bits, so further buttons are left out. With buttons 0 and 3 held, the mask
    // is 9 and dwButtonNumber is 2.
    int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
    for (int button = 0; button < buttons; ++button) {
        if (SDL_JoystickGetButton(joystick, button)) {
            info->dwButtons |= 1u << button;
            ++info->dwButtonNumber;
        }
    }
    info->dwPOV = pointOfView(joystick);
    return JOYERR_NOERROR;
}

UINT joyGetDevCaps(uintptr_t joystickId, JOYCAPS* caps, UINT size)
{
    if (!caps || size < sizeof(JOYCAPS) || joystickId >= slotCount)
        return JOYERR_PARMS;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK))
        return JOYERR_UNPLUGGED;
    SDL_Joystick* joystick = attachedJoystick(static_cast<UINT>(joystickId));
    if (!joystick)
        return JOYERR_UNPLUGGED;
    *caps = JOYCAPS();
    const char* name = SDL_JoystickName(joystick);
    // SDL may have no name for the device. A long name is cut to 31 bytes or fewer plus the
    // terminator.
    SDL_strlcpy(caps->szPname, name ? name : "", sizeof(caps->szPname));
    int axes = std::min(SDL_JoystickNumAxes(joystick), axisCount);
    caps->wNumAxes = static_cast<UINT>(axes);
    caps->wMaxAxes = axisCount;
    caps->wNumButtons = static_cast<UINT>(std::min(SDL_JoystickNumButtons(joystick), 32));
    caps->wMaxButtons = 32;
    // The minimums stay 0 from the reset above.
    UINT* ranges[] = {&caps->wXmax, &caps->wYmax, &caps->wZmax, &caps->wRmax, &caps->wUmax, &caps->wVmax};
    for (UINT* maximum : ranges)
        *maximum = 65535;
    const UINT axisFlags[] = {JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
    // X and Y have no capability flag, so flags start at axis 2: a device with four axes gets
    // JOYCAPS_HASZ and JOYCAPS_HASR. The clamp to axisCount keeps the index within the four flags.
    for (int axis = 2; axis < axes; ++axis)
        caps->wCaps |= axisFlags[axis - 2];
    if (SDL_JoystickNumHats(joystick) > 0)
        caps->wCaps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    return JOYERR_NOERROR;
}
