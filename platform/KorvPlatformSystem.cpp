/*
 * Supplies Win32 calls for the cursor, clipboard, clock, threads, mutexes and socket startup on
 * top of SDL and the C++ library. Thread and mutex handles point to KernelObject subclasses,
 * created by CreateThread or CreateMutex and freed by CloseHandle; the wait and release calls find
 * out by dynamic_cast whether a handle is a mutex. The cursor's display count is the only global
 * state kept here.
 */
#include "KorvPlatformInternal.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

int cursorDisplayCount = 0;

// Kernel objects behind HANDLE values.
struct KernelObject {
    virtual ~KernelObject() = default;
};

// A mutex that its owning thread may take again; only the owner can release it.
struct MutexObject : KernelObject {
    std::recursive_mutex mutex;
    // Atomic because release() may read it on a thread that does not hold the mutex; depth is
    // touched only by the holder.
    std::atomic<std::thread::id> owner{};
    int depth = 0;

    void taken()
    {
        owner = std::this_thread::get_id();
        ++depth;
    }

    bool release()
    {
        if (owner != std::this_thread::get_id())
            return false;
        // Cleared before the unlock: afterwards the next owner could already have stored its ID,
        // and clearing would erase it.
        if (--depth == 0)
            owner = std::thread::id();
        mutex.unlock();
        return true;
    }
};

struct ThreadObject : KernelObject {};

} // namespace

int ShowCursor(BOOL show)
{
    // Two hides take the count from 0 to -2, so two shows are needed before the cursor is visible
    // again.
    cursorDisplayCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(cursorDisplayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorDisplayCount;
}

BOOL SetCursorPos(int x, int y)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
}

BOOL SetClipboardText(const std::string& utf8)
{
    if (!KorvPlatform::startSDL(SDL_INIT_VIDEO))
        return FALSE;
    return SDL_SetClipboardText(utf8.c_str()) == 0 ? TRUE : FALSE;
}

std::string GetClipboardText()
{
    if (!KorvPlatform::startSDL(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

// Milliseconds since the system started, as 32 bits that wrap; never 0, since 0 means
// "not started" to the timers that read it.
DWORD GetTickCount()
{
    using namespace std::chrono;
    auto sinceStart = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Wraps after about 49.7 days; 32-bit unsigned subtraction still gives the elapsed time across
    // the wrap, as in 5 - 4294967290 = 11.
    DWORD ticks = static_cast<DWORD>(sinceStart);
    return ticks == 0 ? 1 : ticks;
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD, DWORD* threadId)
{
    if (!start)
        return nullptr;
    // Detached, so closing the returned handle neither stops the thread nor waits for it.
    std::thread(start, parameter).detach();
    if (threadId)
        *threadId = 0;
    return new ThreadObject;
}

HANDLE CreateMutex(void*, BOOL initialOwner, LPCWSTR)
{
    auto* object = new MutexObject;
    if (initialOwner) {
        object->mutex.lock();
        object->taken();
    }
    return object;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    auto* mutexObject = dynamic_cast<MutexObject*>(static_cast<KernelObject*>(object));
    if (!mutexObject)
        return WAIT_OBJECT_0;
    if (milliseconds == INFINITE) {
        mutexObject->mutex.lock();
    } else {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!mutexObject->mutex.try_lock()) {
            // Checked after a failed attempt, so a timeout of 0 still tries the lock once.
            if (std::chrono::steady_clock::now() >= deadline)
                return WAIT_TIMEOUT;
            std::this_thread::yield();
        }
    }
    mutexObject->taken();
    return WAIT_OBJECT_0;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    auto* mutexObject = dynamic_cast<MutexObject*>(static_cast<KernelObject*>(mutex));
    return (mutexObject && mutexObject->release()) ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE object)
{
    if (!object)
        return FALSE;
    // The virtual destructor destroys the right subclass. A mutex must be released before its
    // handle is closed.
    delete static_cast<KernelObject*>(object);
    return TRUE;
}

int WSAStartup(WORD versionRequested, WSADATA* data)
{
    if (data) {
        data->wVersion = versionRequested;
        data->wHighVersion = MAKEWORD(2, 2);
    }
    return 0;
}
