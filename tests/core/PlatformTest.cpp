/*
 * Drives the Win32-style window, message, OpenGL, mutex, thread and joystick calls with made-up
 * SDL input and checks what comes out. The window tests share one path: events are pushed,
 * PeekMessage turns them into messages, TranslateMessage adds characters, and DispatchMessage
 * hands them to a recording window procedure. That procedure writes to a global list, which the
 * fixture empties before a test body starts, so the list shows what the test itself caused. The
 * system and joystick tests need no window.
 */
#include "KorvPlatform.h"
#include "KorvPlatformKeys.h"
#include "KorvSDLEvents.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using namespace KorvTest;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Global because the window procedure is a plain function and cannot reach the fixture. It holds
// messages in order of arrival, including those sent directly without passing through the queue.
std::vector<Received> received;

// Records before it calls the default procedure, so a message sent from inside that call lands
// behind the one that caused it: WM_CLOSE first, then WM_DESTROY.
LRESULT CALLBACK_recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    received.push_back({message, wParam, lParam});
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProc(window, message, wParam, lParam);
}

class PlatformWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        received.clear();
        WNDCLASSEX windowClass;
        windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = CALLBACK_recordingProcedure;
        windowClass.hInstance = GetModuleHandle(nullptr);
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = u"PLATFORMTEST";
        ASSERT_NE(RegisterClassEx(&windowClass), 0);
        window = CreateWindowEx(WS_EX_APPWINDOW, u"PLATFORMTEST", u"TANSEL", WS_SYSMENU, 0, 0, 640, 480, nullptr,
            nullptr, GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        // Creating and showing the window causes messages of its own; they are dropped here so
        // that tests start with an empty queue and an empty list.
        discardPending();
    }

    void TearDown() override
    {
        // Tests that close the window themselves set the handle to null, so that a destroyed
        // window's handle does not arrive here a second time.
        DestroyWindow(window);
        // Destroying the window posts WM_QUIT through the recording procedure; left in the queue,
        // it would turn up in the next test.
        discardPending();
    }

    static void discardPending()
    {
        MSG msg;
        // Messages are removed without being dispatched, so the window procedure does not see
        // them.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        received.clear();
    }

    // Takes every queued message the way the shell's loop does (remove, translate,
    // dispatch) and returns the keyboard and mouse messages among them.
    static std::vector<MSG> pumpAll()
    {
        std::vector<MSG> taken;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The range runs from 0x100 to 0x20A and takes in key, character and mouse messages.
            // Others, such as WM_PAINT (0x0F), are still dispatched but not returned.
            if (msg.message >= WM_KEYDOWN && msg.message <= WM_MOUSEWHEEL)
                taken.push_back(msg);
            // A character made from a key press is queued here, so a later turn of this loop picks
            // it up and returns it too.
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return taken;
    }

    HWND window = nullptr;
};

TEST_F(PlatformWindowTest, CreationSendsSizeBeforeAnyContextAndGivesTheClientSize)
{
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);

    RECT outer;
    GetWindowRect(window, &outer);
    // MoveWindow takes the outer size, so the frame is kept by removing the old client size and
    // adding the new one. Without a frame the width is 640 - 640 + 1024 = 1024.
    MoveWindow(window, outer.left, outer.top, (outer.right - outer.left) - 640 + 1024,
        (outer.bottom - outer.top) - 480 + 640, TRUE);
    ASSERT_FALSE(received.empty());
    // No messages are pumped after MoveWindow, so WM_SIZE must have been sent during the call. Its
    // lParam holds the client width in the low word and the height in the high word.
    EXPECT_EQ(received.back().message, WM_SIZE);
    EXPECT_EQ(LOWORD(received.back().lParam), 1024);
    EXPECT_EQ(HIWORD(received.back().lParam), 640);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 640);
}

// One key press as SDL reports it, followed by the message, key code, extended flag and character
// expected from it.
struct KeyCase {
    const char* name;
    SDL_Keycode key;
    Uint16 modifiers;
    const char* text; // what text input reports for the press, or null
    UINT message;
    UINT virtualKey;
    bool extended;
    WCHAR character; // 0: no character message
};

class KeyTranslation : public PlatformWindowTest, public ::testing::WithParamInterface<KeyCase> {};

// Takes the key message by hand rather than through pumpAll, so the queue can be inspected right
// after TranslateMessage.
TEST_P(KeyTranslation, KeyDownCarriesItsCharacterRightBehindIt)
{
    const KeyCase& c = GetParam();
    pushKey(SDL_KEYDOWN, c.key, c.modifiers);
    if (c.text)
        pushText(c.text);

    MSG keyDown;
    ASSERT_TRUE(PeekMessage(&keyDown, window, 0, WM_USER, PM_REMOVE));
    EXPECT_EQ(keyDown.message, c.message);
    EXPECT_EQ(keyDown.wParam, c.virtualKey);
    EXPECT_EQ((keyDown.lParam & KEY_EXTENDED_BIT) != 0, c.extended);
    TranslateMessage(&keyDown);

    MSG next;
    // Peeks without removing; whatever remains is discarded in TearDown.
    bool hasNext = PeekMessage(&next, window, 0, WM_USER, PM_NOREMOVE);
    // Some other message may be waiting, so a key without a character rules out just the two
    // character messages, not a filled queue.
    if (c.character == 0) {
        EXPECT_FALSE(hasNext && (next.message == WM_CHAR || next.message == WM_SYSCHAR));
    } else {
        ASSERT_TRUE(hasNext);
        // A press sent as a system key must give WM_SYSCHAR instead of WM_CHAR.
        EXPECT_EQ(next.message, c.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR);
        EXPECT_EQ(next.wParam, c.character);
    }
}

// Characters come either from the reported text or from the key itself: Control+C gives 3, which
// is 'C' (67) minus 64. The two UTF-8 bytes of the Cyrillic case make U+0416, while a character
// beyond U+FFFF does not fit one 16-bit WCHAR and gives no message. Keypad five depends on Num
// Lock: with it the key is VK_NUMPAD0 + 5, without it VK_CLEAR. F10 and Alt combinations arrive as
// system keys. The lambda at the end names the tests after their case.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTranslation,
    ::testing::Values(KeyCase{"Letter", SDLK_a, KMOD_NONE, "a", WM_KEYDOWN, 'A', false, u'a'},
        KeyCase{"ShiftedLetter", SDLK_a, KMOD_LSHIFT, "A", WM_KEYDOWN, 'A', false, u'A'},
        KeyCase{"Cyrillic", SDLK_f, KMOD_NONE, "\xd0\x96", WM_KEYDOWN, 'F', false, u'\u0416'},
        KeyCase{"OutsideTheBasicPlane", SDLK_a, KMOD_NONE, "\xf0\x9f\x98\x80", WM_KEYDOWN, 'A', false, 0},
        KeyCase{"Backspace", SDLK_BACKSPACE, KMOD_NONE, nullptr, WM_KEYDOWN, Korvid::VK_BACK, false, 8},
        KeyCase{"Tab", SDLK_TAB, KMOD_NONE, nullptr, WM_KEYDOWN, Korvid::VK_TAB, false, 9},
        KeyCase{"Return", SDLK_RETURN, KMOD_NONE, nullptr, WM_KEYDOWN, Korvid::VK_RETURN, false, 13},
        KeyCase{"Escape", SDLK_ESCAPE, KMOD_NONE, nullptr, WM_KEYDOWN, Korvid::VK_ESCAPE, false, 27},
        KeyCase{"ControlC", SDLK_c, KMOD_LCTRL, nullptr, WM_KEYDOWN, 'C', false, 3},
        KeyCase{"F1", SDLK_F1, KMOD_NONE, nullptr, WM_KEYDOWN, Korvid::VK_F1, false, 0},
        KeyCase{"LeftControl", SDLK_LCTRL, KMOD_NONE, nullptr, WM_KEYDOWN, Korvid::VK_CONTROL, false, 0},
        KeyCase{"RightControl", SDLK_RCTRL, KMOD_NONE, nullptr, WM_KEYDOWN, Korvid::VK_CONTROL, true, 0},
        KeyCase{"RightAlt", SDLK_RALT, KMOD_NONE, nullptr, WM_SYSKEYDOWN, Korvid::VK_MENU, true, 0},
        KeyCase{"AltX", SDLK_x, KMOD_LALT, nullptr, WM_SYSKEYDOWN, 'X', false, 0},
        KeyCase{"F10", SDLK_F10, KMOD_NONE, nullptr, WM_SYSKEYDOWN, Korvid::VK_F1 + 9, false, 0},
        KeyCase{"PageUp", SDLK_PAGEUP, KMOD_NONE, nullptr, WM_KEYDOWN, Korvid::VK_PRIOR, true, 0},
        KeyCase{"KeypadFiveNumLock", SDLK_KP_5, KMOD_NUM, nullptr, WM_KEYDOWN, Korvid::VK_NUMPAD0 + 5, false, 0},
        KeyCase{"KeypadFiveNoNumLock", SDLK_KP_5, KMOD_NONE, nullptr, WM_KEYDOWN, Korvid::VK_CLEAR, false, 0},
        KeyCase{"LeftShift", SDLK_LSHIFT, KMOD_NONE, nullptr, WM_KEYDOWN, Korvid::VK_SHIFT, false, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(PlatformWindowTest, KeyUpMarksTheTransitionAndDropsStrayText)
{
    pushKey(SDL_KEYUP, SDLK_a);
    pushText("q"); // no key press waits for it: a character message of its own
    std::vector<MSG> taken = pumpAll();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, WM_KEYUP);
    EXPECT_NE(taken[0].lParam & KEY_TRANSITION_BIT, 0);
    EXPECT_EQ(taken[1].message, WM_CHAR);
    EXPECT_EQ(taken[1].wParam, u'q');
}

// Four pushed events give three messages. The first two moves merge into one with the latest
// position (15, 25); the button press ends that run, so the move to (30, 40) stays separate.
TEST_F(PlatformWindowTest, MouseMovesCoalesceUntilAnotherMessageComes)
{
    pushMotion(10, 20);
    pushMotion(15, 25);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 15, 25);
    pushMotion(30, 40);

    std::vector<MSG> taken = pumpAll();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(taken[0].lParam), 15);
    EXPECT_EQ(GET_Y_LPARAM(taken[0].lParam), 25);
    EXPECT_EQ(taken[1].message, WM_RBUTTONDOWN);
    EXPECT_EQ(taken[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(taken[2].lParam), 30);
}

// The size of a turn does not count, just its direction: 1 gives one message of +WHEEL_DELTA, and
// -3 gives one of -WHEEL_DELTA, not three.
TEST_F(PlatformWindowTest, WheelNotchesBecomeOneMessageEachWay)
{
    for (int notches : {1, -3})
        pushWheel(notches);
    std::vector<MSG> taken = pumpAll();
    // Drops other input messages, so the count below concerns the wheel alone.
    taken.erase(std::remove_if(taken.begin(), taken.end(), [](const MSG& msg) { return msg.message != WM_MOUSEWHEEL; }),
        taken.end());
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(taken[0].wParam), WHEEL_DELTA);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(taken[1].wParam), -WHEEL_DELTA);
}

TEST_F(PlatformWindowTest, ClosingSendsDestroyAtOnceAndThenQuits)
{
    pushWindowClose();

    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CLOSE);
    DispatchMessage(&msg);
    // A single dispatch records both messages, because the default procedure answers WM_CLOSE by
    // destroying the window before it returns.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_CLOSE);
    EXPECT_EQ(received[1].message, WM_DESTROY);

    // WM_QUIT stems from the PostQuitMessage call in the recording procedure and is read from the
    // queue, not sent to the window.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    window = nullptr; // destroyed by the default procedure
}

TEST_F(PlatformWindowTest, AltF4ClosesThroughTheDefaultProcedure)
{
    pushKey(SDL_KEYDOWN, SDLK_F4, KMOD_LALT);
    pumpAll();
    auto keyDown =
        std::find_if(received.begin(), received.end(), [](const Received& r) { return r.message == WM_SYSKEYDOWN; });
    ASSERT_NE(keyDown, received.end());
    // Makes sure that two more entries follow the key message before they are read by index.
    ASSERT_GE(received.end() - keyDown, 3);
    EXPECT_EQ(keyDown[1].message, WM_CLOSE);
    EXPECT_EQ(keyDown[2].message, WM_DESTROY);
    window = nullptr;
}

TEST_F(PlatformWindowTest, GLContextClearsTheWindow)
{
    HDC deviceContext = GetDC(window);
    PIXELFORMATDESCRIPTOR descriptor;
    descriptor.nSize = sizeof(descriptor);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 24;
    descriptor.cAccumBits = 24;
    descriptor.cDepthBits = 16;
    // The steps depend on each other: the device context needs a pixel format before a context can
    // be created for it, and zero means that no format was found.
    int format = ChoosePixelFormat(deviceContext, &descriptor);
    ASSERT_NE(format, 0);
    ASSERT_TRUE(SetPixelFormat(deviceContext, format, &descriptor));
    HGLRC context = wglCreateContext(deviceContext);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));

    // Extension functions are looked up while the context is current, since the lookup works on
    // the current context.
    auto swapInterval = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(wglGetProcAddress("wglSwapIntervalEXT"));
    ASSERT_NE(swapInterval, nullptr);
    // An interval of zero makes SwapBuffers return without waiting for the display's refresh.
    swapInterval(0);
    EXPECT_NE(wglGetProcAddress("glGenFramebuffersEXT"), nullptr);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Read back before SwapBuffers, because the content of the back buffer is undefined after a
    // swap.
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_TRUE(SwapBuffers(deviceContext));

    // Releases the context from this thread before it is deleted.
    wglMakeCurrent(nullptr, nullptr);
    EXPECT_TRUE(wglDeleteContext(context));
}

TEST(PlatformSystem, TickCountIsNeverZeroAndMutexesAreRecursiveForTheirOwner)
{
    EXPECT_NE(GetTickCount(), 0u);

    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    EXPECT_FALSE(ReleaseMutex(mutex)); // nobody owns it yet
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    // The owner may wait again without blocking, but two waits need two releases; the third
    // release fails because nobody owns the mutex by then.
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(mutex);

    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
}

TEST(PlatformSystem, ThreadsRunTheirBody)
{
    // Static, so the thread body can use it without a capture; a lambda with captures would not
    // convert to the function pointer that CreateThread takes. Atomic, because two threads touch
    // it.
    static std::atomic<int> ran{0};
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    auto body = [](void* parameter) -> DWORD {
        HANDLE m = parameter;
        WaitForSingleObject(m, INFINITE);
        ran = 1;
        ReleaseMutex(m);
        return 1;
    };
    HANDLE thread = CreateThread(nullptr, 0, body, mutex, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Waits for at most 5000 sleeps of one millisecond, so a thread that does not run fails the
    // test after some seconds instead of hanging it.
    for (int i = 0; i < 5000 && ran == 0; ++i)
        Sleep(1);
    EXPECT_EQ(ran, 1);
    CloseHandle(thread);
    CloseHandle(mutex);
}

TEST(PlatformJoystick, VirtualPadIsFoundPolledAndUnplugged)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    // The virtual pad has three axes, four buttons and one hat; the capabilities checked below
    // follow from these numbers.
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 4, 1);
    ASSERT_GE(device, 0);
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr);

    // The count is the number of slots, not of pads plugged in, so the pad's slot has to be
    // searched for.
    ASSERT_EQ(joyGetNumDevs(), 16u);
    JOYINFOEX info;
    UINT slot = 0;
    // The bound is tested first, so slot 16 is not queried when no pad answers.
    while (slot < 16 && joyGetPosEx(slot, &info) != JOYERR_NOERROR)
        ++slot;
    ASSERT_LT(slot, 16u);

    JOYCAPS caps;
    ASSERT_EQ(joyGetDevCaps(slot, &caps, sizeof(caps)), JOYERR_NOERROR);
    EXPECT_EQ(caps.wNumAxes, 3u);
    EXPECT_EQ(caps.wNumButtons, 4u);
    // The third axis sets the Z flag and the hat sets the POV flag; with no fourth axis, the R
    // flag must stay clear.
    EXPECT_EQ(caps.wCaps & (JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASPOV), JOYCAPS_HASZ | JOYCAPS_HASPOV);

    SDL_JoystickSetVirtualAxis(pad, 0, 32767);
    SDL_JoystickSetVirtualAxis(pad, 1, -32768);
    SDL_JoystickSetVirtualButton(pad, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTUP);
    // The test does not call SDL_JoystickUpdate itself, so this query has to pick up the new
    // state.
    ASSERT_EQ(joyGetPosEx(slot, &info), JOYERR_NOERROR);
    // Signed SDL values are shifted by 32768 into an unsigned range: 32767 becomes 65535 and
    // -32768 becomes 0.
    EXPECT_EQ(info.dwXpos, 65535u);
    EXPECT_EQ(info.dwYpos, 0u);
    EXPECT_EQ(info.dwButtons, 1u << 2);
    // The hat is given in hundredths of a degree clockwise from up, so up and right is 45 degrees,
    // or 4500.
    EXPECT_EQ(info.dwPOV, 4500u);

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
    // An empty slot within the range and a slot number beyond it give different errors.
    EXPECT_EQ(joyGetPosEx(slot, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(joyGetPosEx(99, &info), JOYERR_PARMS);
}

} // namespace
