#include "script_interrupt.h"

#include "KorvLogger.h"

#include <lua.hpp>

#include <atomic>

namespace {

// Instructions a call runs before it asks whether a quit waits, and between two asks.
constexpr int kWatchedInstructions = 1000000;
constexpr const char* kInterrupted = "interrupted by a quit request";

// Read by the signal handler: lock-free atomics.
std::atomic<lua_State*> watchedState{nullptr};
std::atomic<int> callDepth{0};
bool (*quitRequested)() = nullptr;
// From a call's interruption until the outermost call returns to the engine.
bool interrupting = false;

void watch(lua_State* L, lua_Debug* event);

void countFromNow(lua_State* L)
{
    lua_sethook(L, watch, LUA_MASKCOUNT, kWatchedInstructions);
}

void stopAtEveryStep(lua_State* L)
{
    lua_sethook(L, watch, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
}

// Whether L's hook is the watch, or none: a hook a script set itself is left alone.
bool isWatchable(lua_State* L)
{
    const lua_Hook hook = lua_gethook(L);
    return hook == watch || hook == nullptr;
}

// Pushes the interruption's message with the file and line of the innermost script function
// that has one: a hook called at a call or return of a C function runs above it.
void pushInterruption(lua_State* L)
{
    lua_Debug frame;
    for (int level = 0; lua_getstack(L, level, &frame); ++level) {
        if (lua_getinfo(L, "Sl", &frame) && frame.currentline > 0) {
            lua_pushfstring(L, "%s:%d: %s", frame.short_src, frame.currentline, kInterrupted);
            return;
        }
    }
    lua_pushstring(L, kInterrupted);
}

void watch(lua_State* L, lua_Debug*)
{
    // Outside the engine's calls (the class library's loading) nothing is interrupted.
    const bool interrupts = callDepth.load() > 0 && (interrupting || (quitRequested && quitRequested()));
    if (!interrupts) {
        countFromNow(L);
        return;
    }
    stopAtEveryStep(L);
    pushInterruption(L);
    if (!interrupting) {
        interrupting = true;
        // A coroutine's error returns to the script of the main state, which stops in turn.
        if (lua_State* main = watchedState.load())
            stopAtEveryStep(main);
        Korvid::Logger::log("LUA ERROR: %s\n", lua_tostring(L, -1));
    }
    lua_error(L);
}

} // namespace

void watch_script_calls(lua_State* L, bool (*requested)())
{
    quitRequested = requested;
    countFromNow(L);
    watchedState.store(L);
}

void unwatch_script_calls(lua_State* L)
{
    if (watchedState.load() != L)
        return;
    watchedState.store(nullptr);
    quitRequested = nullptr;
    lua_sethook(L, nullptr, 0, 0);
}

void interrupt_script_call()
{
    lua_State* L = watchedState.load();
    if (L && callDepth.load() > 0)
        stopAtEveryStep(L);
}

interruptible_call::interruptible_call(lua_State* L)
    : L(L)
{
    if (callDepth.load() == 0 && L == watchedState.load() && isWatchable(L))
        countFromNow(L);
    ++callDepth;
}

interruptible_call::~interruptible_call()
{
    if (--callDepth > 0)
        return;
    interrupting = false;
    if (L == watchedState.load() && isWatchable(L))
        countFromNow(L);
}
