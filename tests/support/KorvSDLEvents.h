#pragma once

#include <SDL.h>

namespace KorvTest {

// Input as SDL delivers it, pushed onto SDL's event queue for the platform layer to read.
void pushKey(Uint32 type, SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
void pushText(const char* text);
void pushMotion(int x, int y);
void pushButton(Uint32 type, Uint8 button, int x, int y);
void pushWheel(int notches);
// The window manager asking the window to close.
void pushWindowClose();

} // namespace KorvTest
