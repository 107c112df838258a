/*
 * Gives SDL's events the shape of a Win32 message loop. PeekMessage drains SDL's events,
 * translates them into MSG entries in one shared queue and hands out the oldest match;
 * TranslateMessage then puts a key's character at the front of that queue, and DispatchMessage
 * reaches the window procedure through SendMessage. PostMessage and PostQuitMessage add to the
 * same queue, which DestroyWindow purges of the dying window's entries. The queue has no lock, so
 * these calls belong on the one thread that runs the loop.
 */
#include "KorvPlatformInternal.h"

#include <algorithm>
#include <deque>

namespace {

// The thread's message queue, filled from SDL's events each time it is looked at.
std::deque<MSG>& messageQueue()
{
    static std::deque<MSG> queue;
    return queue;
}

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    return msg;
}

void post(const MSG& msg)
{
    messageQueue().push_back(msg);
}

bool isKeyDown(UINT message)
{
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

// lParam of a key message: repeat count, scan code, extended, Alt context, previous and transition bits.
LPARAM keyLParam(const SDL_KeyboardEvent& key, bool extended, bool altHeld)
{
    // Only the low 8 bits of SDL's scan code fit the field at bits 16 to 23. A first press of A,
    // SDL scan code 4, gives 1 | 0x40000 = 0x40001.
    LPARAM lParam = 1 | ((key.keysym.scancode & 0xFF) << 16);
    if (extended)
        lParam |= KEY_EXTENDED_BIT;
    if (altHeld)
        lParam |= KEY_ALT_CONTEXT_BIT;
    if (key.type == SDL_KEYUP)
        lParam |= KEY_PREVIOUS_STATE_BIT | KEY_TRANSITION_BIT;
    else if (key.repeat)
        lParam |= KEY_PREVIOUS_STATE_BIT;
    return lParam;
}

void postKey(const SDL_KeyboardEvent& key)
{
    KorvPlatform::VirtualKey virtualKey = KorvPlatform::virtualKeyFor(key.keysym);
    if (virtualKey.code == 0)
        return;
    // Testing the symbol as well as the modifier makes Alt's own press and release system messages
    // whatever the modifier bits say. F10 is a system key too, but without Alt it lacks the
    // context bit, which DefWindowProc checks before treating F4 as a close request.
    const bool altHeld = (key.keysym.mod & KMOD_ALT) != 0 || key.keysym.sym == SDLK_LALT || key.keysym.sym == SDLK_RALT;
    const bool systemKey = altHeld || key.keysym.sym == SDLK_F10;
    const bool down = key.type == SDL_KEYDOWN;
    UINT message = systemKey ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    MSG msg = makeMessage(KorvPlatform::windowForSDL(key.windowID), message, virtualKey.code,
        keyLParam(key, virtualKey.extended, altHeld && systemKey));
    // A plain letter gets 0 here and waits for its SDL_TEXTINPUT event, from which postText fills
    // in the character.
    if (down)
        msg.keyCharacter = KorvPlatform::controlCharacterFor(key.keysym);
    post(msg);
}

// Decodes UTF-8 text into code points; characters outside the 16-bit plane are dropped.
std::u16string textUnits(const char* text)
{
    std::u16string units;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes) {
        unsigned char lead = *bytes;
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // The bytes C3 A9 start with a two-byte lead: 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives
        // 0xE9.
        char32_t codePoint = length == 1 ? lead
            : length == 2                ? (lead & 0x1F)
            : length == 3                ? (lead & 0x0F)
                                         : (lead & 0x07);
        int taken = 1;
        // A zero byte is not a continuation byte, so a sequence cut short stops at the terminator
        // rather than running past it. Its partial code point is then dropped, and decoding
        // resumes at the byte that broke it.
        for (; taken < length && (bytes[taken] & 0xC0) == 0x80; ++taken)
            codePoint = (codePoint << 6) | (bytes[taken] & 0x3F);
        bytes += taken;
        if (taken == length && codePoint <= 0xFFFF && (codePoint < 0xD800 || codePoint > 0xDFFF))
            units += static_cast<char16_t>(codePoint);
    }
    return units;
}

// Typed text belongs to the key press that produced it, when that press is still queued
// without a character; any other text becomes character messages of its own.
void postText(const SDL_TextInputEvent& text)
{
    HWND window = KorvPlatform::windowForSDL(text.windowID);
    for (char16_t unit : textUnits(text.text)) {
        auto& queue = messageQueue();
        // The search runs from the back and settles on the window's latest press. If the text is
        // "ab" and that press has no character yet, a goes to the press and b becomes a WM_CHAR.
        auto keyPress = std::find_if(
            queue.rbegin(), queue.rend(), [&](const MSG& msg) { return msg.hwnd == window && isKeyDown(msg.message); });
        if (keyPress != queue.rend() && keyPress->keyCharacter == 0)
            keyPress->keyCharacter = unit;
        else
            post(makeMessage(window, WM_CHAR, unit, 1));
    }
}

// Mouse moves coalesce: a move joins a move still waiting at the end of the queue.
void postMouseMove(const SDL_MouseMotionEvent& motion)
{
    HWND window = KorvPlatform::windowForSDL(motion.windowID);
    // The cast to WORD keeps the low 16 bits of a negative coordinate, so -5 is stored as 0xFFFB
    // and reads back as -5 when taken as a signed 16-bit value.
    LPARAM position = MAKELPARAM(static_cast<WORD>(motion.x), static_cast<WORD>(motion.y));
    auto& queue = messageQueue();
    // Only the last entry may be updated: with a click queued in between, changing an older move
    // would alter where the pointer was before the click.
    if (!queue.empty() && queue.back().message == WM_MOUSEMOVE && queue.back().hwnd == window) {
        queue.back().lParam = position;
        return;
    }
    post(makeMessage(window, WM_MOUSEMOVE, 0, position));
}

void postMouseButton(const SDL_MouseButtonEvent& button)
{
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    default:
        return;
    }
    post(makeMessage(KorvPlatform::windowForSDL(button.windowID), message, 0,
        MAKELPARAM(static_cast<WORD>(button.x), static_cast<WORD>(button.y))));
}

// Wheel messages carry the pointer's screen position and one notch up or down.
void postMouseWheel(const SDL_MouseWheelEvent& wheel)
{
    // SDL flags a reversed scrolling direction, and negating y undoes it. Only the sign of y is
    // used below: -3 becomes one step of -120, stored as 0xFF88 in the high word of wParam.
    int steps = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    if (steps == 0)
        return;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    short delta = steps > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
    post(makeMessage(KorvPlatform::windowForSDL(wheel.windowID), WM_MOUSEWHEEL,
        static_cast<WPARAM>(MAKELPARAM(0, static_cast<WORD>(delta))),
        MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))));
}

void postWindowEvent(const SDL_WindowEvent& event)
{
    HWND window = KorvPlatform::windowForSDL(event.windowID);
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        post(makeMessage(window, WM_CLOSE, 0, 0));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        post(makeMessage(window, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(static_cast<WORD>(event.data1), static_cast<WORD>(event.data2))));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        post(makeMessage(window, WM_SETFOCUS, 0, 0));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        post(makeMessage(window, WM_KILLFOCUS, 0, 0));
        break;
    default:
        break;
    }
}

void translateSDLEvent(const SDL_Event& event)
{
    if (!KorvPlatform::newestWindow())
        return;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        postKey(event.key);
        break;
    case SDL_TEXTINPUT:
        postText(event.text);
        break;
    case SDL_MOUSEMOTION:
        postMouseMove(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        postMouseButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        postMouseWheel(event.wheel);
        break;
    case SDL_WINDOWEVENT:
        postWindowEvent(event.window);
        break;
    case SDL_QUIT:
        post(makeMessage(KorvPlatform::newestWindow(), WM_CLOSE, 0, 0));
        break;
    default:
        break;
    }
}

void pumpSDLEvents()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_PumpEvents();
    SDL_Event events[64];
    int count;
    // SDL_GETEVENT removes events of every type from SDL's queue, so those that translateSDLEvent
    // ignores are gone afterwards. Batches of up to 64 repeat until none are left; an error,
    // reported as a negative count, also ends the loop.
    while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        for (int i = 0; i < count; ++i)
            translateSDLEvent(events[i]);
}

bool matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

} // namespace

namespace KorvPlatform {

// Needed before a window is deleted, since a queued handle would otherwise outlive it and could
// match a new window at the same address.
void forgetWindowMessages(HWND window)
{
    auto& queue = messageQueue();
    queue.erase(
        std::remove_if(queue.begin(), queue.end(), [&](const MSG& msg) { return msg.hwnd == window; }), queue.end());
}

} // namespace KorvPlatform

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !KorvPlatform::isLiveWindow(window))
        return FALSE;
    post(makeMessage(window, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // The null window keeps the quit message from being erased by forgetWindowMessages when a
    // window is destroyed.
    post(makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0));
}

BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    pumpSDLEvents();
    auto& queue = messageQueue();
    auto found = std::find_if(
        queue.begin(), queue.end(), [&](const MSG& queued) { return matches(queued, window, filterMin, filterMax); });
    if (found == queue.end())
        return FALSE;
    if (msg)
        *msg = *found;
    if (removeFlags & PM_REMOVE)
        queue.erase(found);
    return TRUE;
}

// A key press's character message goes to the front of the queue, right behind the key.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || !isKeyDown(msg->message) || msg->keyCharacter == 0)
        return FALSE;
    UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    MSG character = makeMessage(msg->hwnd, charMessage, msg->keyCharacter, msg->lParam);
    messageQueue().push_front(character);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    // WM_QUIT is posted without a window, so the loop has to notice it before dispatching.
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
