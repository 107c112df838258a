/*
 * Turns an SDL key event's symbol into a Win32 virtual key with its extended flag, and into the
 * control character the key types, if it has one. Letters, digits and function keys are computed
 * from contiguous ranges, the keypad depends on Num Lock, and the remaining keys come from a
 * table, with a scan code check as the last resort. Nothing is remembered between calls beyond
 * constant tables. A zero result means that the key has no equivalent.
 */
#include "KorvPlatformInternal.h"
#include "KorvPlatformKeys.h"

#include <unordered_map>

using namespace Korvid;

namespace KorvPlatform {

namespace {

// The flag marks an extended key, which tells apart keys that share a code: Return is {VK_RETURN,
// false} and keypad Enter is {VK_RETURN, true}. Neither Shift key is extended, so the two come out
// identical.
const std::unordered_map<SDL_Keycode, VirtualKey>& namedKeys()
{
    static const std::unordered_map<SDL_Keycode, VirtualKey> keys = {
        {SDLK_BACKSPACE, {VK_BACK, false}},
        {SDLK_TAB, {VK_TAB, false}},
        {SDLK_CLEAR, {VK_CLEAR, false}},
        {SDLK_RETURN, {VK_RETURN, false}},
        {SDLK_PAUSE, {VK_PAUSE, false}},
        {SDLK_ESCAPE, {VK_ESCAPE, false}},
        {SDLK_SPACE, {VK_SPACE, false}},
        {SDLK_QUOTE, {VK_OEM_7, false}},
        {SDLK_COMMA, {VK_OEM_COMMA, false}},
        {SDLK_MINUS, {VK_OEM_MINUS, false}},
        {SDLK_PERIOD, {VK_OEM_PERIOD, false}},
        {SDLK_SLASH, {VK_OEM_2, false}},
        {SDLK_SEMICOLON, {VK_OEM_1, false}},
        {SDLK_LESS, {VK_OEM_102, false}},
        {SDLK_EQUALS, {VK_OEM_PLUS, false}},
        {SDLK_LEFTBRACKET, {VK_OEM_4, false}},
        {SDLK_BACKSLASH, {VK_OEM_5, false}},
        {SDLK_RIGHTBRACKET, {VK_OEM_6, false}},
        {SDLK_BACKQUOTE, {VK_OEM_3, false}},
        {SDLK_DELETE, {VK_DELETE, true}},
        {SDLK_KP_MULTIPLY, {VK_MULTIPLY, false}},
        {SDLK_KP_MINUS, {VK_SUBTRACT, false}},
        {SDLK_KP_PLUS, {VK_ADD, false}},
        {SDLK_KP_DIVIDE, {VK_DIVIDE, true}},
        {SDLK_KP_ENTER, {VK_RETURN, true}},
        {SDLK_UP, {VK_UP, true}},
        {SDLK_DOWN, {VK_DOWN, true}},
        {SDLK_RIGHT, {VK_RIGHT, true}},
        {SDLK_LEFT, {VK_LEFT, true}},
        {SDLK_INSERT, {VK_INSERT, true}},
        {SDLK_HOME, {VK_HOME, true}},
        {SDLK_END, {VK_END, true}},
        {SDLK_PAGEUP, {VK_PRIOR, true}},
        {SDLK_PAGEDOWN, {VK_NEXT, true}},
        {SDLK_NUMLOCKCLEAR, {VK_NUMLOCK, true}},
        {SDLK_CAPSLOCK, {VK_CAPITAL, false}},
        {SDLK_SCROLLLOCK, {VK_SCROLL, false}},
        {SDLK_LSHIFT, {VK_SHIFT, false}},
        {SDLK_RSHIFT, {VK_SHIFT, false}},
        {SDLK_LCTRL, {VK_CONTROL, false}},
        {SDLK_RCTRL, {VK_CONTROL, true}},
        {SDLK_LALT, {VK_MENU, false}},
        {SDLK_RALT, {VK_MENU, true}},
        {SDLK_LGUI, {VK_LWIN, true}},
        {SDLK_RGUI, {VK_RWIN, true}},
        {SDLK_HELP, {VK_HELP, false}},
        {SDLK_PRINTSCREEN, {VK_SNAPSHOT, true}},
        {SDLK_CANCEL, {VK_CANCEL, false}},
        {SDLK_APPLICATION, {VK_APPS, true}},
        {SDLK_SELECT, {VK_SELECT, false}},
    };
    return keys;
}

// Keypad keys report digits with Num Lock on and the navigation keys with it off.
bool keypadKey(const SDL_Keysym& key, VirtualKey& result)
{
    static const UINT navigation[10] = {
        VK_INSERT, VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR};
    const bool numLock = (key.mod & KMOD_NUM) != 0;
    // SDL numbers keypad 1 to 9 in a row but puts 0 after 9, so 0 has its own case below. Keypad 7
    // gives digit 7: VK_NUMPAD0 + 7 with Num Lock on, or navigation[7], VK_HOME, with it off.
    // Unlike the dedicated Home key, it is not extended.
    if (key.sym >= SDLK_KP_1 && key.sym <= SDLK_KP_9) {
        int digit = key.sym - SDLK_KP_1 + 1;
        result = {numLock ? VK_NUMPAD0 + digit : navigation[digit], false};
        return true;
    }
    if (key.sym == SDLK_KP_0) {
        result = {numLock ? static_cast<UINT>(VK_NUMPAD0) : navigation[0], false};
        return true;
    }
    if (key.sym == SDLK_KP_PERIOD) {
        result = {numLock ? static_cast<UINT>(VK_DECIMAL) : static_cast<UINT>(VK_DELETE), false};
        return true;
    }
    return false;
}

} // namespace

VirtualKey virtualKeyFor(const SDL_Keysym& key)
{
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return {static_cast<UINT>('A' + (key.sym - SDLK_a)), false};
    // SDL's digit symbols are ASCII codes, which are also the Win32 key codes.
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return {static_cast<UINT>(key.sym), false};
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F12)
        return {static_cast<UINT>(VK_F1 + (key.sym - SDLK_F1)), false};
    // SDL's codes for F13 onward do not follow F12's, so they need a second range: F13 becomes
    // VK_F1 + 12.
    if (key.sym >= SDLK_F13 && key.sym <= SDLK_F24)
        return {static_cast<UINT>(VK_F1 + 12 + (key.sym - SDLK_F13)), false};
    VirtualKey result;
    if (keypadKey(key, result))
        return result;
    auto found = namedKeys().find(key.sym);
    if (found != namedKeys().end())
        return found->second;
    // Reached when the layout gives the extra ISO key a symbol outside the table; its position
    // still identifies it.
    if (key.scancode == SDL_SCANCODE_NONUSBACKSLASH)
        return {VK_OEM_102, false};
    return {0, false};
}

WCHAR controlCharacterFor(const SDL_Keysym& key)
{
    switch (key.sym) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    default:
        break;
    }
    // Ctrl+C gives 3. Ctrl+Alt is left out because AltGr can arrive as that pair and types
    // ordinary text.
    const bool control = (key.mod & KMOD_CTRL) != 0 && (key.mod & KMOD_ALT) == 0;
    if (control && key.sym >= SDLK_a && key.sym <= SDLK_z)
        return static_cast<WCHAR>(key.sym - SDLK_a + 1);
    return 0;
}

} // namespace KorvPlatform
