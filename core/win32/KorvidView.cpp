/*
 * Opens the application's native window and routes its messages to the global `core`. The
 * constructor registers the class before it creates a window of it, and Windows then calls
 * WndProc, already during creation while `hwnd` is still null. Input goes into the core's queue
 * and takes effect when the core next checks its events, while a new size reaches the renderer at
 * once.
 */
#include "KorvidView.h"

#include "KorvCoreServices.h"
#include "KorvRenderer.h"
#include "KorvWinCore.h"

namespace Korvid {

namespace {

// The outer size, caption and frame included, so the client area is smaller.
constexpr int INITIAL_WIDTH = 640;
constexpr int INITIAL_HEIGHT = 480;

// The character message that TranslateMessage queued right behind a key press, taken
// off the queue; 0 when the next message for the window is anything else.
char16_t takePairedCharacter(HWND window)
{
    MSG next;
    if (!PeekMessage(&next, window, 0, WM_USER, PM_NOREMOVE) || next.message != WM_CHAR)
        return 0;
    // Removed here, since the character travels in the key's own record; left queued, it would
    // come to WndProc again as a message of its own.
    PeekMessage(&next, window, 0, WM_USER, PM_REMOVE);
    return static_cast<char16_t>(LOWORD(next.wParam));
}

void resizeRenderer(LPARAM lParam)
{
    // WM_SIZE packs the client area's width low and height high: 0x01E00280 gives 640 by 480. A
    // size that arrives while there is no renderer is dropped.
    Renderer* renderer = core->getServices()->getRenderer();
    if (renderer)
        renderer->Resize(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
}

} // namespace

KorvidView::KorvidView(HINSTANCE instance, int showCommand, LPCWSTR title)
{
    WNDCLASSEX windowClass;
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(instance, IDI_APPLICATION);
    windowClass.hIconSm = LoadIcon(instance, IDI_APPLICATION);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = WINDOW_CLASS_NAME;
    RegisterClassEx(&windowClass);

    hwnd = CreateWindowEx(WS_EX_APPWINDOW, WINDOW_CLASS_NAME, title, WS_SYSMENU, 0, 0, INITIAL_WIDTH, INITIAL_HEIGHT,
        nullptr, nullptr, instance, nullptr);
    // Points into this object, so it holds only as long as the view lives at this address.
    windowData = &hwnd;
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
}

LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!core)
        return DefWindowProc(window, message, wParam, lParam);

    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        resizeRenderer(lParam);
        return 0;
    case WM_CLOSE:
        // The core shuts down while the window still exists; default processing then destroys it,
        // which sends WM_DESTROY.
        core->Shutdown();
        return DefWindowProc(window, message, wParam, lParam);
    case WM_KEYDOWN:
        core->handleKeyDown(lParam, wParam, takePairedCharacter(window));
        return 0;
    case WM_KEYUP:
        core->handleKeyUp(lParam, wParam);
        return 0;
    case WM_MOUSEMOVE:
        core->handleMouseMove(lParam, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        core->handleMouseDown(MOUSE_BUTTON1, lParam, wParam);
        return 0;
    case WM_LBUTTONUP:
        core->handleMouseUp(MOUSE_BUTTON1, lParam, wParam);
        return 0;
    case WM_RBUTTONDOWN:
        core->handleMouseDown(MOUSE_BUTTON2, lParam, wParam);
        return 0;
    case WM_RBUTTONUP:
        core->handleMouseUp(MOUSE_BUTTON2, lParam, wParam);
        return 0;
    case WM_MBUTTONDOWN:
        core->handleMouseDown(MOUSE_BUTTON3, lParam, wParam);
        return 0;
    case WM_MBUTTONUP:
        core->handleMouseUp(MOUSE_BUTTON3, lParam, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        core->handleMouseWheel(lParam, wParam);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace Korvid
