#pragma once

// Shared state of the platform layer's implementation files.

#include "KorvPlatform.h"

#include <SDL.h>

struct PlatformWindow {
    SDL_Window* sdlWindow = nullptr;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    int pixelFormat = 0;
};

namespace KorvPlatform {

// Starts the SDL subsystems once; false when SDL cannot start them.
bool startSDL(Uint32 subsystems);

// The window an SDL event names; events without a known window go to the newest window.
HWND windowForSDL(Uint32 sdlWindowId);
HWND newestWindow();
bool isLiveWindow(HWND window);

// Frame thickness around the client area, as the window manager reports it.
struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};
Borders windowBorders(HWND window);

// Drops the queued messages of a window that is being destroyed.
void forgetWindowMessages(HWND window);

// Keyboard: the virtual key of an SDL key and the character the key gives without text input.
struct VirtualKey {
    UINT code = 0;
    bool extended = false;
};
VirtualKey virtualKeyFor(const SDL_Keysym& key);
WCHAR controlCharacterFor(const SDL_Keysym& key);

} // namespace KorvPlatform
