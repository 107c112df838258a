/*
 * Translates Windows virtual-key codes into engine key codes through one lookup table. The
 * constructor leaves every entry at KEY_UNKNOWN, so initKeymap has to run before mapKey can
 * recognise a key. The table is filled from a list of single pairs and four consecutive ranges.
 */
#include "KorvKeyMap.h"

#include "KorvPlatformKeys.h"

#include <algorithm>
#include <iterator>

namespace Korvid {

namespace {

struct KeyMapping {
    uint32_t virtualKey;
    KorvKEY key;
};

// VK_CONTROL and VK_MENU have no row because mapKey replaces them with a sided code before the
// lookup. Two virtual keys share KEY_BACKQUOTE, so the table cannot be inverted.
const KeyMapping SINGLE_KEYS[] = {
    {VK_BACK, KEY_BACKSPACE},
    {VK_TAB, KEY_TAB},
    {VK_CLEAR, KEY_CLEAR},
    {VK_RETURN, KEY_RETURN},
    {VK_PAUSE, KEY_PAUSE},
    {VK_ESCAPE, KEY_ESCAPE},
    {VK_SPACE, KEY_SPACE},
    {VK_OEM_7, KEY_QUOTE},
    {VK_OEM_COMMA, KEY_COMMA},
    {VK_OEM_MINUS, KEY_MINUS},
    {VK_OEM_PERIOD, KEY_PERIOD},
    {VK_OEM_2, KEY_SLASH},
    {VK_OEM_1, KEY_SEMICOLON},
    {VK_OEM_102, KEY_LESS},
    {VK_OEM_PLUS, KEY_EQUALS},
    {VK_OEM_4, KEY_LEFTBRACKET},
    {VK_OEM_5, KEY_BACKSLASH},
    {VK_OEM_6, KEY_RIGHTBRACKET},
    {VK_OEM_3, KEY_BACKQUOTE},
    {VK_OEM_8, KEY_BACKQUOTE},
    {VK_DELETE, KEY_DELETE},
    {VK_DECIMAL, KEY_KP_PERIOD},
    {VK_DIVIDE, KEY_KP_DIVIDE},
    {VK_MULTIPLY, KEY_KP_MULTIPLY},
    {VK_SUBTRACT, KEY_KP_MINUS},
    {VK_ADD, KEY_KP_PLUS},
    {VK_UP, KEY_UP},
    {VK_DOWN, KEY_DOWN},
    {VK_RIGHT, KEY_RIGHT},
    {VK_LEFT, KEY_LEFT},
    {VK_INSERT, KEY_INSERT},
    {VK_HOME, KEY_HOME},
    {VK_END, KEY_END},
    {VK_PRIOR, KEY_PAGEUP},
    {VK_NEXT, KEY_PAGEDOWN},
    {VK_NUMLOCK, KEY_NUMLOCK},
    {VK_CAPITAL, KEY_CAPSLOCK},
    {VK_SCROLL, KEY_SCROLLOCK},
    {VK_RSHIFT, KEY_RSHIFT},
    {VK_LSHIFT, KEY_LSHIFT},
    {VK_RCONTROL, KEY_RCTRL},
    {VK_LCONTROL, KEY_LCTRL},
    {VK_RMENU, KEY_RALT},
    {VK_LMENU, KEY_LALT},
    {VK_LWIN, KEY_LSUPER},
    {VK_RWIN, KEY_RSUPER},
    {VK_HELP, KEY_HELP},
    {VK_SNAPSHOT, KEY_PRINT},
    {VK_CANCEL, KEY_BREAK},
    {VK_APPS, KEY_MENU},
};

} // namespace

KeyMap::KeyMap()
{
    std::fill(std::begin(keyMap), std::end(keyMap), KEY_UNKNOWN);
}

void KeyMap::initKeymap()
{
    std::fill(std::begin(keyMap), std::end(keyMap), KEY_UNKNOWN);
    for (const KeyMapping& mapping : SINGLE_KEYS) {
        keyMap[mapping.virtualKey] = mapping.key;
    }
    mapRange('0', '9', KEY_0);
    mapRange('A', 'Z', KEY_A);
    mapRange(VK_NUMPAD0, VK_NUMPAD9, KEY_KP0);
    mapRange(VK_F1, VK_F15, KEY_F1);
}

// Both ends are included, and the engine codes must run consecutively in the same order as the
// virtual keys. For 'A' to 'Z' from KEY_A, 'C' is 2 past 'A' and gets 97 + 2 = 99, the lower-case
// letter.
void KeyMap::mapRange(uint32_t firstVirtualKey, uint32_t lastVirtualKey, KorvKEY firstKey)
{
    for (uint32_t virtualKey = firstVirtualKey; virtualKey <= lastVirtualKey; ++virtualKey) {
        keyMap[virtualKey] = firstKey + static_cast<KorvKEY>(virtualKey - firstVirtualKey);
    }
}

KorvKEY KeyMap::mapKey(int32_t lParam, uint32_t virtualKey) const
{
    const bool extended = (lParam & KEY_MESSAGE_EXTENDED_FLAG) != 0;
    if (virtualKey == VK_CONTROL) {
        virtualKey = extended ? VK_RCONTROL : VK_LCONTROL;
    } else if (virtualKey == VK_MENU) {
        virtualKey = extended ? VK_RMENU : VK_LMENU;
    }
    // Keeps the index inside the table: 1023 is the last one looked up, and 1024 gives
    // KEY_UNKNOWN.
    if (virtualKey >= SIZE) {
        return KEY_UNKNOWN;
    }
    return keyMap[virtualKey];
}

} // namespace Korvid
