#pragma once

#include <cstdint>

namespace Korvid {

// The engine's key code, independent of the platform. Printable keys keep their
// character codes (letters in lower case); every other key has a code from 256 up.
using KorvKEY = int32_t;

enum KorvKeyCode : KorvKEY {
    KEY_UNKNOWN = 0,

    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_CLEAR = 12,
    KEY_RETURN = 13,
    KEY_PAUSE = 19,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_QUOTE = 39,
    KEY_COMMA = 44,
    KEY_MINUS = 45,
    KEY_PERIOD = 46,
    KEY_SLASH = 47,
    KEY_0 = 48,
    KEY_9 = 57,
    KEY_SEMICOLON = 59,
    KEY_LESS = 60,
    KEY_EQUALS = 61,
    KEY_LEFTBRACKET = 91,
    KEY_BACKSLASH = 92,
    KEY_RIGHTBRACKET = 93,
    KEY_BACKQUOTE = 96,
    KEY_A = 97,
    KEY_Z = 122,
    KEY_DELETE = 127,

    KEY_KP0 = 256,
    KEY_KP9 = 265,
    KEY_KP_PERIOD = 266,
    KEY_KP_DIVIDE = 267,
    KEY_KP_MULTIPLY = 268,
    KEY_KP_MINUS = 269,
    KEY_KP_PLUS = 270,

    KEY_UP = 273,
    KEY_DOWN = 274,
    KEY_RIGHT = 275,
    KEY_LEFT = 276,
    KEY_INSERT = 277,
    KEY_HOME = 278,
    KEY_END = 279,
    KEY_PAGEUP = 280,
    KEY_PAGEDOWN = 281,

    KEY_F1 = 282,
    KEY_F2 = 283,
    KEY_F3 = 284,
    KEY_F4 = 285,
    KEY_F5 = 286,
    KEY_F6 = 287,
    KEY_F7 = 288,
    KEY_F8 = 289,
    KEY_F9 = 290,
    KEY_F10 = 291,
    KEY_F11 = 292,
    KEY_F12 = 293,
    KEY_F13 = 294,
    KEY_F14 = 295,
    KEY_F15 = 296,

    KEY_NUMLOCK = 300,
    KEY_CAPSLOCK = 301,
    KEY_SCROLLOCK = 302,
    KEY_RSHIFT = 303,
    KEY_LSHIFT = 304,
    KEY_RCTRL = 305,
    KEY_LCTRL = 306,
    KEY_RALT = 307,
    KEY_LALT = 308,
    KEY_LSUPER = 311,
    KEY_RSUPER = 312,
    KEY_HELP = 315,
    KEY_PRINT = 316,
    KEY_BREAK = 318,
    KEY_MENU = 319,

    // The first and last codes of the locks and modifiers.
    KEY_FIRST_MODIFIER = 300,
    KEY_LAST_MODIFIER = 314
};

} // namespace Korvid
