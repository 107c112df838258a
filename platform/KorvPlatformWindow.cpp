/*
 * Implements the Win32 window calls over SDL windows. RegisterClassEx stores a procedure by class
 * name, CreateWindowEx finds it, makes the SDL window and adds its handle to a shared list of live
 * windows, and DestroyWindow takes it off again. The handle points to a PlatformWindow, so the
 * Win32 calls check it against that list before reading through it; SendMessage then runs the
 * procedure directly. Moving and measuring convert between Win32's outer rectangle and SDL's
 * client area with windowBorders. startSDL must succeed before a window or cursor can be made.
 */
#include "KorvPlatformInternal.h"

#include "KorvString.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::u16string, WNDCLASSEX>& windowClasses()
{
    static std::map<std::u16string, WNDCLASSEX> classes;
    return classes;
}

// Kept in creation order, so the last entry is the newest window.
std::vector<HWND>& liveWindows()
{
    static std::vector<HWND> windows;
    return windows;
}

// Goes straight to the procedure, so the size is handled before the caller continues, not when the
// queue is next read.
void sendSize(HWND window)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdlWindow, &width, &height);
    SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
}

// Sets the outer size of a window: the client area gets what the frame leaves.
void setOuterSize(HWND window, int width, int height)
{
    KorvPlatform::Borders borders = KorvPlatform::windowBorders(window);
    // An outer width of 816 with borders of 8 and 8 leaves 800. The lower limit of 1 covers a size
    // smaller than its frame.
    int clientWidth = std::max(1, width - borders.left - borders.right);
    int clientHeight = std::max(1, height - borders.top - borders.bottom);
    SDL_SetWindowSize(window->sdlWindow, clientWidth, clientHeight);
    sendSize(window);
}

void setOuterPosition(HWND window, int x, int y)
{
    KorvPlatform::Borders borders = KorvPlatform::windowBorders(window);
    // SDL positions the client area, so an outer corner at (92, 100) with borders of 8 left and 30
    // top goes to (100, 130).
    SDL_SetWindowPosition(window->sdlWindow, x + borders.left, y + borders.top);
}

struct SystemCursor {
    ResourceId id;
    SDL_SystemCursor shape;
};

const SystemCursor systemCursors[] = {
    {IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW},
    {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},
    {IDC_SIZEWE, SDL_SYSTEM_CURSOR_SIZEWE},
    {IDC_SIZENS, SDL_SYSTEM_CURSOR_SIZENS},
};

bool named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// The display the environment names, X's before Wayland's, unless SDL_VIDEODRIVER chooses:
// without one SDL would fall back on drivers that show nothing, and the game would run unseen.
bool chooseVideoDriver()
{
    if (named("SDL_VIDEODRIVER"))
        return true;
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
        SDL_SetError("DISPLAY is not set");
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, named("DISPLAY") ? "x11" : "wayland");
    return true;
}

} // namespace

namespace KorvPlatform {

bool startSDL(Uint32 subsystems)
{
    // With several flags, all of them must be up to return early. SDL_InitSubSystem counts
    // references, so skipping it keeps repeated calls from adding more.
    if (SDL_WasInit(subsystems) == subsystems)
        return true;
    if ((subsystems & SDL_INIT_VIDEO) && !chooseVideoDriver())
        return false;
    // Hints are set before initialisation so that they are in place when SDL reads them. The first
    // leaves SIGINT and SIGTERM to the process, the second lets joystick events arrive without
    // focus, and the third stops SDL asking the window manager to bypass compositing.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(subsystems) != 0)
        return false;
    // The GL library stays loaded for the life of the process, as the system's own does:
    // otherwise destroying the last GL window would unload it, with every context.
    if (subsystems & SDL_INIT_VIDEO)
        SDL_GL_LoadLibrary(nullptr);
    return true;
}

HWND newestWindow()
{
    return liveWindows().empty() ? nullptr : liveWindows().back();
}

bool isLiveWindow(HWND window)
{
    const auto& windows = liveWindows();
    // Compares handles without reading through them, so a destroyed window can be asked about.
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

HWND windowForSDL(Uint32 sdlWindowId)
{
    SDL_Window* sdlWindow = SDL_GetWindowFromID(sdlWindowId);
    for (HWND window : liveWindows())
        if (window->sdlWindow == sdlWindow)
            return window;
    // An event with no matching window, such as one whose SDL window is already gone, goes to the
    // newest.
    return newestWindow();
}

Borders windowBorders(HWND window)
{
    Borders borders;
    if (window->style & WS_POPUP)
        return borders;
    if (SDL_GetWindowBordersSize(window->sdlWindow, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
        borders = Borders();
    return borders;
}

} // namespace KorvPlatform

HINSTANCE GetModuleHandle(LPCWSTR)
{
    // The address of a function serves as a unique, non-null token; it is not meant to be read
    // through.
    static PlatformInstance* const thisModule = reinterpret_cast<PlatformInstance*>(&windowClasses);
    return thisModule;
}

HICON LoadIcon(HINSTANCE, ResourceId)
{
    return nullptr; // the executable carries no icon resources
}

HCURSOR LoadCursor(HINSTANCE, ResourceId cursor)
{
    if (!KorvPlatform::startSDL(SDL_INIT_VIDEO))
        return nullptr;
    static std::map<ResourceId, SDL_Cursor*> loaded;
    // Cursors are cached by ID and kept, so repeated loads return the same handle.
    auto found = loaded.find(cursor);
    if (found != loaded.end())
        return reinterpret_cast<HCURSOR>(found->second);
    for (const SystemCursor& system : systemCursors) {
        if (system.id == cursor) {
            SDL_Cursor* sdlCursor = SDL_CreateSystemCursor(system.shape);
            loaded[cursor] = sdlCursor;
            return reinterpret_cast<HCURSOR>(sdlCursor);
        }
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = reinterpret_cast<HCURSOR>(SDL_GetCursor());
    if (cursor)
        SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
    return previous;
}

ATOM RegisterClassEx(const WNDCLASSEX* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    // Registering a name again replaces its entry; windows made earlier keep the procedure they
    // copied.
    windowClasses()[windowClass->lpszClassName] = *windowClass;
    return static_cast<ATOM>(windowClasses().size());
}

HWND CreateWindowEx(DWORD, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
    HWND, HMENU, HINSTANCE, void*)
{
    if (!className)
        return nullptr;
    auto windowClass = windowClasses().find(className);
    if (windowClass == windowClasses().end() || !KorvPlatform::startSDL(SDL_INIT_VIDEO))
        return nullptr;

    // SDL applies these attributes when it creates the window, so they must be set first.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Korvid::String title(windowName);
    SDL_Window* sdlWindow = SDL_CreateWindow(title.c_str(), x, y, std::max(1, width), std::max(1, height),
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | ((style & WS_POPUP) ? SDL_WINDOW_BORDERLESS : 0));
    if (!sdlWindow)
        return nullptr;

    HWND window = new PlatformWindow;
    window->sdlWindow = sdlWindow;
    window->procedure = windowClass->second.lpfnWndProc;
    window->style = style;
    // The window must be listed before WM_CREATE, since SendMessage ignores handles that are not
    // live.
    liveWindows().push_back(window);
    SendMessage(window, WM_CREATE, 0, 0);
    sendSize(window);
    return window;
}

std::string WindowFailureReason()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "DISPLAY is not set";
    return "the display \"" + std::string(display) + "\" gives none (" + SDL_GetError() + ")";
}

BOOL DestroyWindow(HWND window)
{
    if (!KorvPlatform::isLiveWindow(window))
        return FALSE;
    // The order matters: WM_DESTROY needs the window still listed, and its queued messages are
    // erased before the handle is freed, so none is left pointing to deleted memory.
    SendMessage(window, WM_DESTROY, 0, 0);
    auto& windows = liveWindows();
    windows.erase(std::find(windows.begin(), windows.end(), window));
    KorvPlatform::forgetWindowMessages(window);
    SDL_DestroyWindow(window->sdlWindow);
    delete window;
    return TRUE;
}

BOOL ShowWindow(HWND window, int showCommand)
{
    if (!KorvPlatform::isLiveWindow(window))
        return FALSE;
    BOOL wasVisible = (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    if (showCommand == SW_HIDE)
        SDL_HideWindow(window->sdlWindow);
    else
        SDL_ShowWindow(window->sdlWindow);
    return wasVisible;
}

BOOL UpdateWindow(HWND window)
{
    return KorvPlatform::isLiveWindow(window) ? TRUE : FALSE;
}

LONG SetWindowLong(HWND window, int index, LONG value)
{
    if (!KorvPlatform::isLiveWindow(window) || index != GWL_STYLE)
        return 0;
    LONG previous = static_cast<LONG>(window->style);
    // windowBorders reads this style, so a SetWindowPos that follows already computes with the new
    // frame.
    window->style = static_cast<DWORD>(value);
    SDL_SetWindowBordered(window->sdlWindow, (window->style & WS_POPUP) ? SDL_FALSE : SDL_TRUE);
    return previous;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    if (!KorvPlatform::isLiveWindow(window))
        return FALSE;
    if (!(flags & SWP_NOMOVE))
        setOuterPosition(window, x, y);
    if (!(flags & SWP_NOSIZE))
        setOuterSize(window, width, height);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!KorvPlatform::isLiveWindow(window) || !rect)
        return FALSE;
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdlWindow, &width, &height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (!KorvPlatform::isLiveWindow(window) || !rect)
        return FALSE;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->sdlWindow, &x, &y);
    SDL_GetWindowSize(window->sdlWindow, &width, &height);
    // A client area of 800 by 600 at (100, 130), with borders of 8, 30, 8 and 8 for left, top,
    // right and bottom, gives the rectangle 92, 100, 908, 738.
    KorvPlatform::Borders borders = KorvPlatform::windowBorders(window);
    *rect = RECT{x - borders.left, y - borders.top, x + width + borders.right, y + height + borders.bottom};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    if (!KorvPlatform::isLiveWindow(window) || !point)
        return FALSE;
    int x = 0, y = 0;
    // SDL's window position is already the client origin, so no borders are added.
    SDL_GetWindowPosition(window->sdlWindow, &x, &y);
    point->x += x;
    point->y += y;
    return TRUE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!KorvPlatform::isLiveWindow(window))
        return 0;
    return window->procedure(window, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Frees the window, so the handle must not be used after this.
        DestroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        // The close request goes through SendMessage, so the window's own procedure sees WM_CLOSE
        // first and can keep the window open.
        if (wParam == 0x73 && (lParam & KEY_ALT_CONTEXT_BIT)) // Alt+F4
            SendMessage(window, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}
