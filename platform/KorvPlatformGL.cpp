/*
 * Maps WGL-style context, pixel format and display mode calls onto SDL2. A window goes through
 * SetPixelFormat, wglCreateContext and wglMakeCurrent in that order, after which SwapBuffers
 * presents it; the window's pixelFormat field records that the first step was taken. A context
 * handle is SDL's own context pointer under another type, so no handle table is kept. Device
 * contexts are checked with isLiveWindow before they are dereferenced.
 */
#include "KorvPlatformInternal.h"

#include <cstring>

namespace {

// Must stay nonzero: ChoosePixelFormat returns 0 for failure, and a window's pixelFormat of 0
// means none was set.
constexpr int onlyPixelFormat = 1;

SDL_GLContext sdlContext(HGLRC context)
{
    return reinterpret_cast<SDL_GLContext>(context);
}

BOOL swapInterval(int interval)
{
    // SDL reports success as 0, the reverse of BOOL.
    return SDL_GL_SetSwapInterval(interval) == 0 ? TRUE : FALSE;
}

int getSwapInterval()
{
    return SDL_GL_GetSwapInterval();
}

// Multisampled formats are looked up but never applied to a window that already has one,
// so any query with a usable window succeeds with the window's own format.
BOOL choosePixelFormatARB(HDC deviceContext, const int*, const float*, UINT maxFormats, int* formats, UINT* formatCount)
{
    if (!KorvPlatform::isLiveWindow(deviceContext) || !formats || !formatCount || maxFormats == 0)
        return FALSE;
    // One entry is written however many the caller has room for, and the count tells it so.
    formats[0] = onlyPixelFormat;
    *formatCount = 1;
    return TRUE;
}

// The window whose display mode changes: the newest one, as the process has one window.
SDL_Window* displayWindow()
{
    HWND window = KorvPlatform::newestWindow();
    return window ? window->sdlWindow : nullptr;
}

} // namespace

HDC GetDC(HWND window)
{
    return KorvPlatform::isLiveWindow(window) ? window : nullptr;
}

// Nothing to free, since GetDC hands back the window itself.
int ReleaseDC(HWND, HDC)
{
    return 1;
}

// Every window is created with an RGBA, double-buffered GL visual; the system's choice for
// any descriptor asking for OpenGL in a window is that format. Accumulation bits are not
// required, as many displays have none.
int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor)
{
    if (!KorvPlatform::isLiveWindow(deviceContext) || !descriptor)
        return 0;
    if (!(descriptor->dwFlags & PFD_SUPPORT_OPENGL) || descriptor->iPixelType != PFD_TYPE_RGBA)
        return 0;
    return onlyPixelFormat;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*)
{
    if (!KorvPlatform::isLiveWindow(deviceContext) || format != onlyPixelFormat)
        return FALSE;
    deviceContext->pixelFormat = format;
    return TRUE;
}

HGLRC wglCreateContext(HDC deviceContext)
{
    if (!KorvPlatform::isLiveWindow(deviceContext) || deviceContext->pixelFormat == 0)
        return nullptr;
    // SDL_GL_CreateContext makes the new context current, so the previous pair is saved here and
    // put back afterwards. Both are null when nothing was current.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(deviceContext->sdlWindow);
    // A new context is not made current by its creation.
    SDL_GL_MakeCurrent(previousWindow, previous);
    return reinterpret_cast<HGLRC>(context);
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC context)
{
    // A null context releases whatever is current and ignores the device context, so this works
    // even after the window has gone. Having nothing current counts as success.
    if (!context) {
        SDL_Window* current = SDL_GL_GetCurrentWindow();
        return (!current || SDL_GL_MakeCurrent(current, nullptr) == 0) ? TRUE : FALSE;
    }
    if (!KorvPlatform::isLiveWindow(deviceContext))
        return FALSE;
    return SDL_GL_MakeCurrent(deviceContext->sdlWindow, sdlContext(context)) == 0 ? TRUE : FALSE;
}

BOOL wglDeleteContext(HGLRC context)
{
    if (!context)
        return FALSE;
    // Released first, so that the calling thread is not left with a deleted context current.
    if (SDL_GL_GetCurrentContext() == sdlContext(context))
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    SDL_GL_DeleteContext(sdlContext(context));
    return TRUE;
}

HGLRC wglGetCurrentContext()
{
    return reinterpret_cast<HGLRC>(SDL_GL_GetCurrentContext());
}

// The three wgl names are answered by the local functions above and need no context. Other names
// go to SDL, and only while a context is current.
void* wglGetProcAddress(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0)
        return reinterpret_cast<void*>(&swapInterval);
    if (std::strcmp(name, "wglGetSwapIntervalEXT") == 0)
        return reinterpret_cast<void*>(&getSwapInterval);
    if (std::strcmp(name, "wglChoosePixelFormatARB") == 0)
        return reinterpret_cast<void*>(&choosePixelFormatARB);
    if (!SDL_GL_GetCurrentContext())
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

BOOL SwapBuffers(HDC deviceContext)
{
    if (!KorvPlatform::isLiveWindow(deviceContext))
        return FALSE;
    SDL_GL_SwapWindow(deviceContext->sdlWindow);
    return TRUE;
}

// A null mode returns the window from fullscreen. A mode without CDS_FULLSCREEN reports success
// and changes nothing.
LONG ChangeDisplaySettings(DEVMODE* mode, DWORD flags)
{
    SDL_Window* window = displayWindow();
    if (!window)
        return DISP_CHANGE_FAILED;
    if (!mode) {
        SDL_SetWindowFullscreen(window, 0);
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!(flags & CDS_FULLSCREEN))
        return DISP_CHANGE_SUCCESSFUL;
    // Starts from the desktop mode, so a size not flagged in dmFields keeps the desktop's value:
    // on a 1920x1080 desktop, DM_PELSWIDTH alone with 1280 asks for 1280x1080.
    SDL_DisplayMode wanted = {};
    SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window), &wanted);
    if (mode->dmFields & DM_PELSWIDTH)
        wanted.w = static_cast<int>(mode->dmPelsWidth);
    if (mode->dmFields & DM_PELSHEIGHT)
        wanted.h = static_cast<int>(mode->dmPelsHeight);
    SDL_DisplayMode closest = {};
    // SDL returns null when no mode of the display is large enough for the request.
    if (!SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(window), &wanted, &closest))
        return DISP_CHANGE_FAILED;
    // The mode is set before the switch, because SDL_WINDOW_FULLSCREEN takes the display mode
    // stored for the window.
    if (SDL_SetWindowDisplayMode(window, &closest) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
        return DISP_CHANGE_FAILED;
    return DISP_CHANGE_SUCCESSFUL;
}

BOOL EnumDisplaySettings(LPCWSTR, DWORD modeIndex, DEVMODE* mode)
{
    // Video is started here, so the desktop mode can be read before a window exists.
    if (!mode || modeIndex != ENUM_CURRENT_SETTINGS || !KorvPlatform::startSDL(SDL_INIT_VIDEO))
        return FALSE;
    SDL_DisplayMode desktop = {};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return FALSE;
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = SDL_BITSPERPIXEL(desktop.format);
    mode->dmPelsWidth = static_cast<DWORD>(desktop.w);
    mode->dmPelsHeight = static_cast<DWORD>(desktop.h);
    mode->dmDisplayFrequency = static_cast<DWORD>(desktop.refresh_rate);
    return TRUE;
}
