#include "KorvPlatformInternal.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace {

// What the taking thread reads, set on the pumping thread. SDL made the display thread-safe
// (XInitThreads), so both threads may call Xlib on it.
struct WatchedClose {
    std::atomic<Display*> display{nullptr};
    std::atomic<::Window> window{0};
    std::atomic<Atom> protocols{0};
    std::atomic<Atom> deleteWindow{0};
};

WatchedClose& watched()
{
    static WatchedClose close;
    return close;
}

// XCheckIfEvent's predicate, run with the display locked: no Xlib call in it.
Bool isDeleteRequest(Display*, XEvent* event, XPointer argument)
{
    const auto* close = reinterpret_cast<const WatchedClose*>(argument);
    return event->type == ClientMessage && event->xclient.window == close->window.load()
        && event->xclient.message_type == close->protocols.load() && event->xclient.format == 32
        && static_cast<Atom>(event->xclient.data.l[0]) == close->deleteWindow.load();
}

} // namespace

BOOL WatchWindowClose(HWND window)
{
    WatchedClose& close = watched();
    close.display.store(nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !KorvPlatform::isLiveWindow(window) || !SDL_GetWindowWMInfo(window->sdlWindow, &info)
        || info.subsystem != SDL_SYSWM_X11)
        return FALSE;
    close.window.store(info.info.x11.window);
    close.protocols.store(XInternAtom(info.info.x11.display, "WM_PROTOCOLS", False));
    close.deleteWindow.store(XInternAtom(info.info.x11.display, "WM_DELETE_WINDOW", False));
    close.display.store(info.info.x11.display);
    return TRUE;
}

BOOL TakeWindowClose()
{
    WatchedClose& close = watched();
    Display* display = close.display.load();
    if (!display)
        return FALSE;
    XEvent event;
    return XCheckIfEvent(display, &event, isDeleteRequest, reinterpret_cast<XPointer>(&close)) ? TRUE : FALSE;
}
