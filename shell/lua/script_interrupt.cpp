#include "script_interrupt.h"

#include "KorvLogger.h"

#include <lua.hpp>

#include <atomic>
#include <cstdio>

namespace {

constexpr const char* kInterrupted = "interrupted by a quit request";
// Coroutines resumed inside each other deeper than this are not armed by a request.
constexpr int kResumedLimit = 64;
constexpr std::size_t kMessageRoom = 512;

// Read by a signal handler and the quit watch's thread: lock-free atomics.
std::atomic<lua_State*> watchedState{nullptr};
std::atomic<int> callDepth{0};
// A request came during the outermost call in progress.
std::atomic<bool> armed{false};
std::atomic<bool> refused{false};
// The coroutines being resumed, outermost first.
std::atomic<lua_State*> resumed[kResumedLimit];
std::atomic<int> resumedCount{0};

// From a call's interruption until the outermost call returns to the engine, with the message of
// the first interruption: the main thread's alone.
bool interrupting = false;
char interruption[kMessageRoom];

static_assert(std::atomic<lua_State*>::is_always_lock_free && std::atomic<int>::is_always_lock_free
        && std::atomic<bool>::is_always_lock_free,
    "read from a signal handler");

void watch(lua_State* L, lua_Debug* event);

// Whether L's hook is the watch, or none: a hook a script set itself is left alone.
bool isWatchable(lua_State* L)
{
    const lua_Hook hook = lua_gethook(L);
    return hook == watch || hook == nullptr;
}

void stopAtEveryStep(lua_State* L)
{
    if (isWatchable(L))
        lua_sethook(L, watch, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
}

void unhook(lua_State* L)
{
    if (lua_gethook(L) == watch)
        lua_sethook(L, nullptr, 0, 0);
}

// Keeps the interruption's message with the file and line of the innermost script function that
// has one (a hook called at a call or return of a C function runs above it) and writes it.
void noteInterruption(lua_State* L)
{
    lua_Debug frame;
    int level = 0;
    while (lua_getstack(L, level, &frame) && !(lua_getinfo(L, "Sl", &frame) && frame.currentline > 0))
        ++level;
    if (lua_getstack(L, level, &frame))
        std::snprintf(interruption, sizeof interruption, "%s:%d: %s", frame.short_src, frame.currentline, kInterrupted);
    else
        std::snprintf(interruption, sizeof interruption, "%s", kInterrupted);
    Korvid::Logger::log("LUA ERROR: %s\n", interruption);
}

void watch(lua_State* L, lua_Debug*)
{
    // Outside the engine's calls, or once the call that was armed returned, the hook goes.
    if (callDepth.load() == 0 || !armed.load()) {
        unhook(L);
        return;
    }
    if (!interrupting) {
        interrupting = true;
        noteInterruption(L);
    }
    lua_pushstring(L, interruption);
    lua_error(L);
}

void pushResumed(lua_State* thread)
{
    const int at = resumedCount.load();
    if (at < kResumedLimit)
        resumed[at].store(thread);
    resumedCount.store(at + 1);
    if (armed.load())
        stopAtEveryStep(thread);
}

// coroutine.resume, noting the thread while it runs; upvalue 1 is the interpreter's own. Its
// errors (an argument error, an interruption at the call) are raised after the thread is
// forgotten: nothing may be left on the stack of resumed threads by a longjmp.
int resumeNoted(lua_State* L)
{
    lua_State* thread = lua_tothread(L, 1);
    const int height = resumedCount.load();
    if (thread)
        pushResumed(thread);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    resumedCount.store(height);
    if (status != 0)
        return lua_error(L);
    return lua_gettop(L);
}

// The function coroutine.wrap answers: resumes its thread (upvalue 1) through the noted resume
// (upvalue 2) and raises the coroutine's error where it is called, as the interpreter's own does.
int resumeWrapped(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (lua_toboolean(L, 1)) {
        lua_remove(L, 1);
        return lua_gettop(L);
    }
    // An interrupted coroutine's message stays the one that names its loop.
    if (interrupting)
        lua_pushstring(L, interruption);
    else if (lua_isstring(L, 2)) {
        luaL_where(L, 1);
        lua_insert(L, 2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// coroutine.wrap; upvalue 1 is the noted resume.
int wrapNoted(lua_State* L)
{
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_State* thread = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, thread, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, resumeWrapped, 2);
    return 1;
}

void replaceCoroutineEntries(lua_State* L)
{
    lua_getglobal(L, "coroutine");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "resume");
    lua_pushcclosure(L, resumeNoted, 1);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "resume");
    lua_pushcclosure(L, wrapNoted, 1);
    lua_setfield(L, -2, "wrap");
    lua_pop(L, 1);
}

} // namespace

void watch_script_calls(lua_State* L)
{
    replaceCoroutineEntries(L);
    watchedState.store(L);
}

void unwatch_script_calls(lua_State* L)
{
    if (watchedState.load() != L)
        return;
    watchedState.store(nullptr);
    refused.store(false);
    unhook(L);
}

void interrupt_script_call()
{
    lua_State* L = watchedState.load();
    if (!L || callDepth.load() == 0)
        return;
    armed.store(true);
    stopAtEveryStep(L);
    const int count = resumedCount.load();
    for (int at = 0; at < count && at < kResumedLimit; ++at) {
        if (lua_State* thread = resumed[at].load())
            stopAtEveryStep(thread);
    }
}

void refuse_script_calls()
{
    refused.store(true);
}

bool script_calls_refused()
{
    return refused.load();
}

interruptible_call::interruptible_call(lua_State* L)
    : L(L)
{
    ++callDepth;
}

interruptible_call::~interruptible_call()
{
    if (--callDepth > 0)
        return;
    interrupting = false;
    armed.store(false);
    if (L == watchedState.load())
        unhook(L);
}
