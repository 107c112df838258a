#pragma once

#include "KorvCore.h"
#include "KorvInputEvent.h"
#include "KorvKeyMap.h"
#include "KorvMade.h"
#include "KorvPlatform.h"
#include "KorvWin32Mutex.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Korvid {

class GLSLShaderModule;

class KorvidShaderModule;
class KorvidViewBase;

// The group of the input records that the window procedure queues.
constexpr int WIN32_INPUT_EVENT_GROUP = 768;

// One queued input record, appended by the window procedure's handlers and turned
// into input events by the next frame's drain. Fields a handler does not set carry
// no meaning for its record.
struct Win32Event {
    int eventGroup = 0;
    int eventCode = 0;
    int mouseX = 0;
    int mouseY = 0;
    TouchInfo touch;
    std::vector<TouchInfo> touches;
    KorvKEY keyCode = KEY_UNKNOWN;
    char16_t unicodeChar = 0;
    uint8_t mouseButton = 0;
};

// The Windows side of one gamepad: its joystick number, the position read at the
// last poll and the engine axis number of each system axis (-1 where it has none).
struct Win32GamepadData {
    struct AxisRange {
        uint32_t minimum = 0;
        uint32_t maximum = 0;
    };

    UINT joystickID = 0;
    JOYINFOEX lastState;
    int xAxisIndex = -1;
    int yAxisIndex = -1;
    int zAxisIndex = -1;
    int rAxisIndex = -1;
    int uAxisIndex = -1;
    int vAxisIndex = -1;
    int povXAxisIndex = -1;
    int povYAxisIndex = -1;
    // The raw range of each real axis, indexed by engine axis number.
    std::vector<AxisRange> axisRanges;
};

// One attached gamepad, known to the input state by its device id.
struct GamepadDeviceEntry {
    uint32_t deviceID = 0;
    // The system's axis count, plus 2 for a point-of-view hat.
    int numAxes = 0;
    uint32_t numButtons = 0;
    std::unique_ptr<Win32GamepadData> privateData;
};

// The platform core: takes the view's window, creates the GL context and the OpenGL
// renderer, switches video modes, keeps the input queue that the window procedure
// fills and the gamepad list, and runs the whole frame in Update.
class Win32Core : public Core {
public:
    static constexpr uint32_t GAMEPAD_RESCAN_INTERVAL = 3000;

    Win32Core(KorvidViewBase* view, int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel, int anisotropyLevel,
        int frameRate, int monitorIndex = 0);
    ~Win32Core() override;

    // The frame: queued input, gamepads, rendering, swap and sleep; false once shut down.
    bool Update() override;

    void enableMouse(bool show) override;
    // 0 arrow, 1 text beam, 4 horizontal resize, 5 vertical resize; other kinds change nothing.
    void setCursor(int cursorType) override;
    // Moves the cursor to the client point, or the nearest point of the client area; the next
    // mouse move measures from there.
    void warpCursor(int x, int y) override;
    // Runs the object's body on a new thread; the object is not registered with the core.
    void createThread(Threaded* target) override;
    void lockMutex(CoreMutex* mutex) override;
    void unlockMutex(CoreMutex* mutex) override;
    Made<CoreMutex> createMutex() override;
    void copyStringToClipboard(const String& text) override;
    String getClipboardString() override;
    std::vector<Rectangle> getVideoModes() override;
    void createFolder(const String& folderPath) override;
    void copyDiskItem(const String& itemPath, const String& destItemPath) override;
    void moveDiskItem(const String& itemPath, const String& destItemPath) override;
    void removeDiskItem(const String& itemPath) override;
    String openFolderPicker() override;
    std::vector<String> openFilePicker(std::vector<CoreFileExtension> extensions, bool allowMultiple) override;
    void setVideoMode(int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel, int anisotropyLevel) override;
    void resizeTo(int xRes, int yRes) override;
    void openURL(const String& url) override;
    uint32_t getTicks() override;
    String executeExternalCommand(const String& command) override;
    void platformSleep(int milliseconds);

    // GL context: releases any previous one and builds a new one on the window.
    void initContext(bool usePixelFormat, int pixelFormat);
    // The GL context was made and is current. Without it the constructor stops after the
    // video mode (no GL entry points, no shader module) with the core shut down: it runs no frame.
    bool hasGLContext() const;
    void destroyContext();
    // Enables GL multisampling when a multisample pixel format exists.
    void initMultisample(int aaLevel);
    void setVSync(bool vSync);

    // Input queue: each handler appends one record under the event mutex.
    void handleKeyDown(LPARAM lParam, WPARAM wParam, char16_t character);
    void handleKeyUp(LPARAM lParam, WPARAM wParam);
    void handleMouseMove(LPARAM lParam, WPARAM wParam);
    void handleMouseWheel(LPARAM lParam, WPARAM wParam);
    void handleMouseDown(int mouseCode, LPARAM lParam, WPARAM wParam);
    void handleMouseUp(int mouseCode, LPARAM lParam, WPARAM wParam);
    // Drains the queue, in arrival order, into the input state.
    void checkEvents();

    // Gamepads: scan for new pads, poll the known ones once a frame.
    void initGamepad();
    void shutdownGamepad();
    void detectGamepads();
    void Gamepad_processEvents();
    void handleAxisChange(GamepadDeviceEntry* device, int axisIndex, DWORD value);
    void handlePOVChange(GamepadDeviceEntry* device, DWORD oldPOV, DWORD newPOV);
    void handleButtonChange(GamepadDeviceEntry* device, DWORD oldButtons, DWORD newButtons);

    const std::vector<std::unique_ptr<GamepadDeviceEntry>>& getGamepads() const { return gamepads; }
    HDC getDeviceContext() const { return hDC; }
    HGLRC getRenderingContext() const { return hRC; }

protected:
    void sleepFor(uint32_t milliseconds) override;

    std::vector<std::unique_ptr<GamepadDeviceEntry>> gamepads;
    uint32_t nextDeviceID = 0;
    KeyMap keyMap;
    uint32_t lastGamepadDetect = 0;
    std::vector<Win32Event> win32Events;
    HWND hWnd = nullptr;
    int lastMouseX = -1;
    int lastMouseY = -1;
    bool fullScreenActive = false;
    HDC hDC = nullptr;
    HGLRC hRC = nullptr;
    int pixelFormat = 0;
    PIXELFORMATDESCRIPTOR pfd;

private:
    void queueEvent(Win32Event event);
    void deliverQueuedEvent(const Win32Event& event);
    static Win32Event mouseEvent(int eventCode, LPARAM lParam);

    void enterFullScreen(int xRes, int yRes);
    void restoreDesktopMode();
    void applySwapInterval(bool vSync);
    void loadSwapIntervalEntries();
    void installShaderModule();

    bool isKnownJoystick(UINT joystickID) const;
    void addGamepad(UINT joystickID, const JOYINFOEX& position, const JOYCAPS& caps);
    // False when the pad is unplugged and has been removed.
    bool pollGamepad(GamepadDeviceEntry* device);

    PFNWGLSWAPINTERVALEXTPROC swapIntervalEntry = nullptr;
    PFNWGLGETSWAPINTERVALEXTPROC getSwapIntervalEntry = nullptr;
    // The GLSL module the core installs; it outlives the hub's use of it.
    std::unique_ptr<GLSLShaderModule> glslModule;
    // A frame of Update is running.
    bool updating = false;
};

// The Windows core of the process, set by its constructor; the window procedure
// reads it on every message.
extern Win32Core* core;

// Resizes the window so that its client area is width by height, keeping its corner.
void ClientResize(HWND window, int width, int height);

// Always 0.
long getThreadID();

} // namespace Korvid
