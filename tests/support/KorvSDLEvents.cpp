/*
 * Each function fills one zeroed SDL_Event with the fields of its kind of input and pushes it onto
 * SDL's queue, where it waits until the program reads events. Fields that are not set stay 0, the
 * window id among them.
 */
#include "KorvSDLEvents.h"

namespace KorvTest {

void pushKey(Uint32 type, SDL_Keycode key, Uint16 modifiers)
{
    SDL_Event event = {};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    // The scancode comes from SDL's current keyboard layout; a key that the layout lacks gets
    // SDL_SCANCODE_UNKNOWN.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void pushText(const char* text)
{
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array, so longer text is cut to fit and still ends in a
    // null.
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    SDL_PushEvent(&event);
}

void pushMotion(int x, int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void pushButton(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event event = {};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void pushWheel(int notches)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    SDL_PushEvent(&event);
}

void pushWindowClose()
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

} // namespace KorvTest
