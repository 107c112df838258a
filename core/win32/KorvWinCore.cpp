/*
 * Puts an OpenGL context on the view's window and runs the frames drawn in it, alongside the
 * Windows versions of mutexes, threads, timing, cursor and clipboard. The constructor goes through
 * setVideoMode, as later mode changes do; that sizes the window and then has initContext replace
 * the device and rendering contexts. Extension entry points can be looked up only while a context
 * is current, so multisampling and swap control come after it. Update then drains input, polls
 * gamepads, updates and draws, in that order.
 */
#include "KorvWinCore.h"

#include "KorvCoreServices.h"
#include "KorvGLRenderer.h"
#include "KorvGLSLShaderModule.h"
#include "KorvLogger.h"
#include "KorvModule.h"
#include "KorvReentryGuard.h"
#include "KorvidView.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace Korvid {

Win32Core* core = nullptr;

namespace {

constexpr int FULL_SCREEN_BITS_PER_PIXEL = 32;
constexpr DWORD FULL_SCREEN_STYLE = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

struct CursorShape {
    int kind;
    ResourceId cursor;
};

const CursorShape CURSOR_SHAPES[] = {
    {0, IDC_ARROW},
    {1, IDC_IBEAM},
    {4, IDC_SIZEWE},
    {5, IDC_SIZENS},
};

// Thread entry point for createThread. It takes no ownership, so the target must stay alive until
// its body returns.
DWORD runThreaded(void* target)
{
    static_cast<Threaded*>(target)->runThread();
    return 1;
}

// The view's windowData points to a window handle and is not the handle itself. A missing view or
// missing data gives a null window.
HWND windowOf(KorvidViewBase* view)
{
    return view && view->windowData ? *static_cast<HWND*>(view->windowData) : nullptr;
}

} // namespace

Win32Core::Win32Core(KorvidViewBase* view, int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel,
    int anisotropyLevel, int frameRate, int monitorIndex)
    : Core(xRes, yRes, fullScreen, vSync, aaLevel, anisotropyLevel, frameRate, monitorIndex)
{
    hWnd = windowOf(view);
    // Set before the window is resized below, because resizing sends messages and the window
    // procedure reads this pointer on every message.
    core = this;
    keyMap.initKeymap();
    nextDeviceID = 0;
    detectGamepads();
    eventMutex = createMutex();
    fullScreenActive = fullScreen;

    renderer = new OpenGLRenderer();
    // The renderer has to exist before setVideoMode, which passes it the anisotropy level and the
    // new size.
    services->setRenderer(renderer);
    setVideoMode(this->xRes, this->yRes, fullScreen, vSync, aaLevel, anisotropyLevel);
    // Without a GL context nothing below can work, and no frame may run: the line initContext
    // wrote says why.
    if (!hasGLContext()) {
        Shutdown();
        return;
    }

    WSADATA socketData;
    if (WSAStartup(MAKEWORD(2, 2), &socketData) != 0)
        Logger::log("Error initializing sockets!\n");

    renderer->initOSSpecific();
    // The lookup needs the context that setVideoMode has just made. That first call found no swap
    // entry and skipped the swap interval, so it is applied here.
    loadSwapIntervalEntries();
    if (swapIntervalEntry)
        applySwapInterval(vSync);
    installShaderModule();
}

// The core frees what it made. The hub goes first, while the GL context lives, as its
// managers free textures, buffers and programs; then the shader module, the context and
// the renderer. The input state goes with the base.
Win32Core::~Win32Core()
{
    delete services;
    services = nullptr;
    glslModule.reset();
    destroyContext();
    delete renderer;
    delete eventMutex;
    // The pointer is cleared only if it still names this core; a core constructed later keeps its
    // place.
    if (core == this)
        core = nullptr;
}

void Win32Core::installShaderModule()
{
    glslModule = std::make_unique<GLSLShaderModule>();
    services->installModule(glslModule.get());
}

bool Win32Core::Update()
{
    if (!running)
        return false;
    // A call made from inside a running frame returns without starting a second one.
    const ReentryGuard frame(updating, "Core::Update");
    if (!frame.entered())
        return running;
    // Keyboard, mouse and gamepad input goes in before updateCore, so the update works with this
    // frame's input.
    checkEvents();
    Gamepad_processEvents();
    renderer->BeginRender();
    updateCore();
    renderer->EndRender();
    SwapBuffers(hDC);
    doSleep();
    // Read again rather than returned as true, so a shutdown during the frame is reported by this
    // same call.
    return running;
}

void Win32Core::setVideoMode(int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel, int anisotropyLevel)
{
    this->xRes = xRes;
    this->yRes = yRes;
    this->fullScreen = fullScreen;
    this->aaLevel = aaLevel;

    if (fullScreen) {
        enterFullScreen(xRes, yRes);
    } else {
        if (fullScreenActive)
            restoreDesktopMode();
        ClientResize(hWnd, xRes, yRes);
    }
    fullScreenActive = fullScreen;

    // Settings of the old context do not carry over to the new one, which is why multisampling,
    // swap interval, anisotropy and size are all applied after this line.
    initContext(false, 0);
    if (aaLevel > 0)
        initMultisample(aaLevel);
    if (swapIntervalEntry)
        applySwapInterval(vSync);
    renderer->setAnisotropyAmount(anisotropyLevel);
    renderer->Resize(xRes, yRes);
}

void Win32Core::enterFullScreen(int xRes, int yRes)
{
    SetWindowLong(hWnd, GWL_STYLE, static_cast<LONG>(FULL_SCREEN_STYLE));
    ShowWindow(hWnd, SW_SHOW);
    DEVMODE mode;
    mode.dmPelsWidth = static_cast<DWORD>(xRes);
    mode.dmPelsHeight = static_cast<DWORD>(yRes);
    mode.dmBitsPerPel = FULL_SCREEN_BITS_PER_PIXEL;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    ChangeDisplaySettings(&mode, CDS_FULLSCREEN);
    SetWindowPos(hWnd, nullptr, 0, 0, xRes, yRes, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

void Win32Core::restoreDesktopMode()
{
    // A null mode returns the display to the settings stored in the registry.
    ChangeDisplaySettings(nullptr, 0);
}

void ClientResize(HWND window, int width, int height)
{
    RECT client;
    RECT outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    // The client rectangle starts at 0, so its right edge is its width, and outer width less
    // client width is the frame. An outer width of 816 around a client width of 800 leaves 16, so
    // asking for 1024 gives 1040.
    int outerWidth = (outer.right - outer.left) - client.right + width;
    int outerHeight = (outer.bottom - outer.top) - client.bottom + height;
    MoveWindow(window, outer.left, outer.top, outerWidth, outerHeight, TRUE);
}

void Win32Core::destroyContext()
{
    // The device context alone marks that there is something to release: initContext can fail
    // after getting it and leave the rendering context null.
    if (!hDC)
        return;
    // The context is made non-current before it is deleted, and the device context it was built on
    // is released last.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(hRC);
    hRC = nullptr;
    ReleaseDC(hWnd, hDC);
    hDC = nullptr;
    if (fullScreenActive)
        restoreDesktopMode();
}

void Win32Core::initContext(bool usePixelFormat, int pixelFormat)
{
    destroyContext();

    // Cleared first, so the fields not set below are 0 and not values from an earlier call.
    pfd = PIXELFORMATDESCRIPTOR();
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cAccumBits = 24;
    pfd.cAccumRedBits = 8;
    pfd.cAccumGreenBits = 8;
    pfd.cAccumBlueBits = 8;
    pfd.cAccumAlphaBits = 8;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;

    hDC = GetDC(hWnd);
    // This and the next failures return with the rendering context null, which hasGLContext
    // reports as no context.
    if (!hDC) {
        Logger::log("Can't Create A GL Device Context.\n");
        return;
    }
    // The caller's format number is used only when usePixelFormat is true; otherwise Windows picks
    // the closest match to the descriptor.
    this->pixelFormat = usePixelFormat ? pixelFormat : ChoosePixelFormat(hDC, &pfd);
    if (this->pixelFormat == 0) {
        Logger::log("Can't Find A Suitable PixelFormat.\n");
        return;
    }
    Logger::log("Setting format: %d\n", this->pixelFormat);
    if (!SetPixelFormat(hDC, this->pixelFormat, &pfd)) {
        Logger::log("Can't Set The PixelFormat: %d.\n", this->pixelFormat);
        return;
    }
    hRC = wglCreateContext(hDC);
    if (!hRC) {
        Logger::log("Can't Create A GL Rendering Context.\n");
        return;
    }
    // A failure here leaves the rendering context set but not current, so hasGLContext compares
    // with the current context as well as testing for null.
    if (!wglMakeCurrent(hDC, hRC))
        Logger::log("Can't Activate The GL Rendering Context.\n");
}

bool Win32Core::hasGLContext() const
{
    return hRC && wglGetCurrentContext() == hRC;
}

void Win32Core::initMultisample(int aaLevel)
{
    // Works only with a context current, so initContext must run first. The result is null when
    // the driver lacks the extension.
    auto choosePixelFormat =
        reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(wglGetProcAddress("wglChoosePixelFormatARB"));
    if (!choosePixelFormat) {
        Logger::log("Multisampling not supported!\n");
        return;
    }
    // clang-format off
    const int attributes[] = {
        WGL_DRAW_TO_WINDOW_ARB, 1,
        WGL_SUPPORT_OPENGL_ARB, 1,
        WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB,
        WGL_COLOR_BITS_ARB, 24,
        WGL_DEPTH_BITS_ARB, 24,
        WGL_DOUBLE_BUFFER_ARB, 1,
        WGL_ACCUM_GREEN_BITS_ARB, 8,
        WGL_ACCUM_RED_BITS_ARB, 8,
        WGL_ACCUM_BLUE_BITS_ARB, 8,
        WGL_ACCUM_ALPHA_BITS_ARB, 8,
        WGL_SAMPLE_BUFFERS_ARB, 1,
        WGL_SAMPLES_ARB, aaLevel,
        0};
    // clang-format on
    const float noRealAttributes[] = {0, 0};
    int format = 0;
    UINT formatCount = 0;
    if (choosePixelFormat(hDC, attributes, noRealAttributes, 1, &format, &formatCount))
        glEnable(GL_MULTISAMPLE_ARB);
    else
        Logger::log("Invalid pixel format chosen\n");
}

void Win32Core::loadSwapIntervalEntries()
{
    swapIntervalEntry = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(wglGetProcAddress("wglSwapIntervalEXT"));
    getSwapIntervalEntry = reinterpret_cast<PFNWGLGETSWAPINTERVALEXTPROC>(wglGetProcAddress("wglGetSwapIntervalEXT"));
}

void Win32Core::applySwapInterval(bool vSync)
{
    // An interval of 1 waits for the vertical blank and 0 swaps at once. Callers must check the
    // entry first, as it is null without the extension.
    swapIntervalEntry(vSync ? 1 : 0);
}

void Win32Core::setVSync(bool vSync)
{
    if (swapIntervalEntry)
        applySwapInterval(vSync);
}

void Core::getScreenInfo(int* width, int* height, int* hz)
{
    DEVMODE mode;
    // If the query fails, the zeroed mode makes each requested value 0. Null pointers are skipped,
    // so a caller can ask for just one value.
    if (!EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        mode = DEVMODE();
    if (width)
        *width = static_cast<int>(mode.dmPelsWidth);
    if (height)
        *height = static_cast<int>(mode.dmPelsHeight);
    if (hz)
        *hz = static_cast<int>(mode.dmDisplayFrequency);
}

Made<CoreMutex> Win32Core::createMutex()
{
    // Created unnamed and without an owner, so the first thread to lock it gets it.
    return new Win32Mutex(CreateMutex(nullptr, FALSE, nullptr));
}

void Win32Core::lockMutex(CoreMutex* mutex)
{
    // Waits without a time limit. The owning thread may lock again, but must then unlock as many
    // times. The cast requires a mutex that came from createMutex.
    WaitForSingleObject(static_cast<Win32Mutex*>(mutex)->winMutex, INFINITE);
}

void Win32Core::unlockMutex(CoreMutex* mutex)
{
    ReleaseMutex(static_cast<Win32Mutex*>(mutex)->winMutex);
}

void Win32Core::createThread(Threaded* target)
{
    HANDLE thread = CreateThread(nullptr, 0, runThreaded, target, 0, nullptr);
    // Closing the handle does not stop the thread; it only gives up this reference, which nothing
    // here needs.
    if (thread)
        CloseHandle(thread);
}

uint32_t Win32Core::getTicks()
{
    // Wraps to 0 after about 49.7 days, so times should be compared by unsigned subtraction and
    // not by order.
    return GetTickCount();
}

void Win32Core::platformSleep(int milliseconds)
{
    Sleep(static_cast<DWORD>(milliseconds));
}

void Win32Core::sleepFor(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

long getThreadID()
{
    return 0;
}

void Win32Core::enableMouse(bool show)
{
    // Windows keeps a display counter and not a flag: after two hiding calls it takes two showing
    // calls to bring the cursor back.
    ShowCursor(show ? TRUE : FALSE);
}

void Win32Core::warpCursor(int x, int y)
{
    // The cursor stops at the window's edge: past it no client point is meant, and the screen
    // point and the next move's delta stay well within an int.
    x = std::clamp(x, 0, std::max(this->xRes - 1, 0));
    // With a height of 600, a y of 700 becomes 599. The inner max keeps the upper bound from
    // falling below 0 when the resolution is 0, which clamp does not allow.
    y = std::clamp(y, 0, std::max(this->yRes - 1, 0));
    POINT point;
    point.x = x;
    point.y = y;
    ClientToScreen(hWnd, &point);
    SetCursorPos(point.x, point.y);
    lastMouseX = x;
    lastMouseY = y;
}

void Win32Core::setCursor(int cursorType)
{
    for (const CursorShape& shape : CURSOR_SHAPES) {
        if (shape.kind == cursorType) {
            // A null module selects a shared system cursor, which must not be destroyed after use.
            SetCursor(LoadCursor(nullptr, shape.cursor));
            return;
        }
    }
}

void Win32Core::copyStringToClipboard(const String& text)
{
    SetClipboardText(text.getSTLString());
}

String Win32Core::getClipboardString()
{
    return String(GetClipboardText());
}

// Operations this platform leaves empty.

std::vector<Rectangle> Win32Core::getVideoModes()
{
    return {};
}

void Win32Core::createFolder(const String&) {}

void Win32Core::copyDiskItem(const String&, const String&) {}

void Win32Core::moveDiskItem(const String&, const String&) {}

void Win32Core::removeDiskItem(const String&) {}

String Win32Core::openFolderPicker()
{
    return String();
}

std::vector<String> Win32Core::openFilePicker(std::vector<CoreFileExtension>, bool)
{
    return {};
}

void Win32Core::resizeTo(int, int) {}

void Win32Core::openURL(const String&) {}

String Win32Core::executeExternalCommand(const String&)
{
    return String();
}

} // namespace Korvid
