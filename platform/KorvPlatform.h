#pragma once

// The windowing and system calls the platform core is written against: window classes
// and windows, the message queue and window procedures, pixel formats and GL contexts,
// display modes, the cursor, ticks, sleeping, threads and mutexes, joysticks and the
// socket library, with the names, messages and records of the Windows API they follow.
// Implemented on SDL2 and the system's OpenGL.

#include <cstdint>
#include <string>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;
using WCHAR = char16_t;
using LPCWSTR = const char16_t*;
using HANDLE = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct PlatformWindow;
struct PlatformInstance;
struct PlatformIcon;
struct PlatformCursor;
struct PlatformBrush;
struct PlatformMenu;
struct PlatformGLContext;

using HWND = PlatformWindow*;
using HDC = PlatformWindow*; // a window's device context is the window itself
using HINSTANCE = PlatformInstance*;
using HICON = PlatformIcon*;
using HCURSOR = PlatformCursor*;
using HBRUSH = PlatformBrush*;
using HMENU = PlatformMenu*;
using HGLRC = PlatformGLContext*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr WORD LOWORD(uintptr_t value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t value)
{
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high)
{
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr WORD MAKEWORD(BYTE low, BYTE high)
{
    return static_cast<WORD>(low | (high << 8));
}
constexpr short GET_X_LPARAM(LPARAM value)
{
    return static_cast<short>(LOWORD(static_cast<uintptr_t>(value)));
}
constexpr short GET_Y_LPARAM(LPARAM value)
{
    return static_cast<short>(HIWORD(static_cast<uintptr_t>(value)));
}
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM value)
{
    return static_cast<short>(HIWORD(value));
}

// Messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_USER = 0x0400;

constexpr WPARAM SIZE_RESTORED = 0;
constexpr short WHEEL_DELTA = 120;

// Bits of a key message's lParam
constexpr LPARAM KEY_EXTENDED_BIT = 1 << 24;
constexpr LPARAM KEY_ALT_CONTEXT_BIT = 1 << 29;
constexpr LPARAM KEY_PREVIOUS_STATE_BIT = 1 << 30;
constexpr LPARAM KEY_TRANSITION_BIT = static_cast<LPARAM>(1u << 31);

// PeekMessage
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
    WCHAR keyCharacter = 0; // the character a key-down produces, posted by TranslateMessage
};

// Window classes and windows
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;

constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_POPUP = 0x80000000;

constexpr int GWL_STYLE = -16;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// Resource identifiers of the system's icons and cursors
using ResourceId = uintptr_t;
constexpr ResourceId IDI_APPLICATION = 32512;
constexpr ResourceId IDC_ARROW = 32512;
constexpr ResourceId IDC_IBEAM = 32513;
constexpr ResourceId IDC_SIZEWE = 32644;
constexpr ResourceId IDC_SIZENS = 32645;

struct WNDCLASSEX {
    UINT cbSize = sizeof(WNDCLASSEX);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};

HINSTANCE GetModuleHandle(LPCWSTR moduleName);
HICON LoadIcon(HINSTANCE instance, ResourceId icon);
HCURSOR LoadCursor(HINSTANCE instance, ResourceId cursor);
HCURSOR SetCursor(HCURSOR cursor);
ATOM RegisterClassEx(const WNDCLASSEX* windowClass);
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Why the last CreateWindowEx made no window, for a message: "DISPLAY is not set" when no
// display is named, else the display and the windowing system's reason.
std::string WindowFailureReason();
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
LONG SetWindowLong(HWND window, int index, LONG value);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);

// Messages and window procedures
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// A close of a window asked for by the window manager (WM_DELETE_WINDOW), taken by another thread
// while the thread that pumps the window's events is busy: WatchWindowClose, on the pumping thread,
// names the window (null: none from then on, before the window or the display goes), and
// TakeWindowClose, on any thread, takes one such close from the windowing system's queue, leaving
// every other event queued for the pump; TRUE when it took one. FALSE on a windowing system other
// than X11.
BOOL WatchWindowClose(HWND window);
BOOL TakeWindowClose();

// When the connection to the X display breaks (its server ended), the windowing system would end
// the process from inside its call, running every exit handler and destructor there. From this call
// on the process ends instead with `status`, running none: it writes one line naming the display
// to the error stream and appends it to the file at `logPath` (unless null), opened for that line
// alone, so no stream of the program is touched. On whichever thread met the break.
void EndOnDisplayLoss(const char* logPath, int status);

// Pixel formats and GL contexts
constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;

struct PIXELFORMATDESCRIPTOR {
    WORD nSize = 0;
    WORD nVersion = 0;
    DWORD dwFlags = 0;
    BYTE iPixelType = 0;
    BYTE cColorBits = 0;
    BYTE cRedBits = 0;
    BYTE cRedShift = 0;
    BYTE cGreenBits = 0;
    BYTE cGreenShift = 0;
    BYTE cBlueBits = 0;
    BYTE cBlueShift = 0;
    BYTE cAlphaBits = 0;
    BYTE cAlphaShift = 0;
    BYTE cAccumBits = 0;
    BYTE cAccumRedBits = 0;
    BYTE cAccumGreenBits = 0;
    BYTE cAccumBlueBits = 0;
    BYTE cAccumAlphaBits = 0;
    BYTE cDepthBits = 0;
    BYTE cStencilBits = 0;
    BYTE cAuxBuffers = 0;
    BYTE iLayerType = 0;
    BYTE bReserved = 0;
    DWORD dwLayerMask = 0;
    DWORD dwVisibleMask = 0;
    DWORD dwDamageMask = 0;
};

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC deviceContext);
int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor);
BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor);
HGLRC wglCreateContext(HDC deviceContext);
BOOL wglMakeCurrent(HDC deviceContext, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
// The context current on the calling thread; null when none is (its window was destroyed).
HGLRC wglGetCurrentContext();
void* wglGetProcAddress(const char* name);
BOOL SwapBuffers(HDC deviceContext);

// Entry points of the GL context's extensions, found through wglGetProcAddress
using PFNWGLSWAPINTERVALEXTPROC = BOOL (*)(int interval);
using PFNWGLGETSWAPINTERVALEXTPROC = int (*)();
using PFNWGLCHOOSEPIXELFORMATARBPROC = BOOL (*)(HDC deviceContext, const int* intAttributes,
    const float* floatAttributes, UINT maxFormats, int* formats, UINT* formatCount);

constexpr int WGL_DRAW_TO_WINDOW_ARB = 0x2001;
constexpr int WGL_ACCELERATION_ARB = 0x2003;
constexpr int WGL_SUPPORT_OPENGL_ARB = 0x2010;
constexpr int WGL_DOUBLE_BUFFER_ARB = 0x2011;
constexpr int WGL_COLOR_BITS_ARB = 0x2014;
constexpr int WGL_ACCUM_RED_BITS_ARB = 0x201E;
constexpr int WGL_ACCUM_GREEN_BITS_ARB = 0x201F;
constexpr int WGL_ACCUM_BLUE_BITS_ARB = 0x2020;
constexpr int WGL_ACCUM_ALPHA_BITS_ARB = 0x2021;
constexpr int WGL_DEPTH_BITS_ARB = 0x2022;
constexpr int WGL_FULL_ACCELERATION_ARB = 0x2027;
constexpr int WGL_SAMPLE_BUFFERS_ARB = 0x2041;
constexpr int WGL_SAMPLES_ARB = 0x2042;

// Display modes
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;

struct DEVMODE {
    WORD dmSize = sizeof(DEVMODE);
    DWORD dmFields = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFrequency = 0;
};

LONG ChangeDisplaySettings(DEVMODE* mode, DWORD flags);
BOOL EnumDisplaySettings(LPCWSTR deviceName, DWORD modeIndex, DEVMODE* mode);

// Cursor and clipboard
int ShowCursor(BOOL show);
BOOL SetCursorPos(int x, int y);
BOOL SetClipboardText(const std::string& utf8);
std::string GetClipboardText();

// Time
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// Threads and mutexes
using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;

HANDLE CreateThread(
    void* security, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId);
HANDLE CreateMutex(void* security, BOOL initialOwner, LPCWSTR name);
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
BOOL ReleaseMutex(HANDLE mutex);
BOOL CloseHandle(HANDLE object);

// Joysticks
constexpr UINT JOYERR_NOERROR = 0;
constexpr UINT JOYERR_PARMS = 165;
constexpr UINT JOYERR_UNPLUGGED = 167;
constexpr DWORD JOY_RETURNALL = 0x000000FF;
constexpr DWORD JOY_POVCENTERED = 0xFFFF;
constexpr UINT JOYCAPS_HASZ = 0x0001;
constexpr UINT JOYCAPS_HASR = 0x0002;
constexpr UINT JOYCAPS_HASU = 0x0004;
constexpr UINT JOYCAPS_HASV = 0x0008;
constexpr UINT JOYCAPS_HASPOV = 0x0010;
constexpr UINT JOYCAPS_POV4DIR = 0x0020;
constexpr UINT JOYCAPS_POVCTS = 0x0040;

struct JOYINFOEX {
    DWORD dwSize = sizeof(JOYINFOEX);
    DWORD dwFlags = 0;
    DWORD dwXpos = 0;
    DWORD dwYpos = 0;
    DWORD dwZpos = 0;
    DWORD dwRpos = 0;
    DWORD dwUpos = 0;
    DWORD dwVpos = 0;
    DWORD dwButtons = 0;
    DWORD dwButtonNumber = 0;
    DWORD dwPOV = JOY_POVCENTERED;
    DWORD dwReserved1 = 0;
    DWORD dwReserved2 = 0;
};

struct JOYCAPS {
    WORD wMid = 0;
    WORD wPid = 0;
    char szPname[32] = {};
    UINT wXmin = 0;
    UINT wXmax = 0;
    UINT wYmin = 0;
    UINT wYmax = 0;
    UINT wZmin = 0;
    UINT wZmax = 0;
    UINT wNumButtons = 0;
    UINT wPeriodMin = 0;
    UINT wPeriodMax = 0;
    UINT wRmin = 0;
    UINT wRmax = 0;
    UINT wUmin = 0;
    UINT wUmax = 0;
    UINT wVmin = 0;
    UINT wVmax = 0;
    UINT wCaps = 0;
    UINT wMaxAxes = 0;
    UINT wNumAxes = 0;
    UINT wMaxButtons = 0;
};

UINT joyGetNumDevs();
UINT joyGetPosEx(UINT joystickId, JOYINFOEX* info);
UINT joyGetDevCaps(uintptr_t joystickId, JOYCAPS* caps, UINT size);

// Socket library
struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
};

int WSAStartup(WORD versionRequested, WSADATA* data);
