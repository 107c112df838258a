/*
 * Reads the first display's desktop mode, holding SDL's video subsystem just for the query; on
 * failure the requested outputs become zero.
 */
#include "KorvCore.h"

#include "KorvLogger.h"

#include <SDL.h>

namespace Korvid {

void Core::getScreenInfo(int* width, int* height, int* hz)
{
    SDL_DisplayMode mode {};
    const bool haveVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!haveVideo || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        Logger::log("Could not read the desktop display mode: %s\n", SDL_GetError());
        mode = SDL_DisplayMode {};
    }
    // SDL counts subsystem starts, so only a successful one is balanced.
    if (haveVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (width)
        *width = mode.w;
    if (height)
        *height = mode.h;
    if (hz)
        *hz = mode.refresh_rate;
}

} // namespace Korvid
