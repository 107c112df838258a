#include "script_interrupt.h"

#include "KorvLogger.h"
#include "activity_record.h"
#include "called_source.h"
#include "linger_watch.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

constexpr const char* kInterrupted = "interrupted by a quit request";
constexpr std::size_t kMessageRoom = 512;

// A coroutine being resumed, on the C stack of the resume that runs it: the frames of the
// resumes in progress, innermost first.
struct resumed_frame {
    lua_State* thread;
    const resumed_frame* outer;
};

// The main thread's data. What a request reads is also read by the quit signals' handler, which
// runs on the main thread: lock-free atomics, written with plain stores, ordered against that
// handler by signal fences.
std::atomic<lua_State*> watchedState{nullptr};
std::atomic<int> callDepth{0};
// A request came during the outermost call in progress; forced, when it stops the call whatever
// hook a script set (a call that ran on after the game's own quit).
std::atomic<bool> armed{false};
std::atomic<bool> forced{false};
std::atomic<bool> refused{false};
std::atomic<const resumed_frame*> innermostResumed{nullptr};

// From a call's interruption until the outermost call returns to the engine, with the message of
// the first interruption: never read by the handler.
bool interrupting = false;
char interruption[kMessageRoom];

// From the game's own quit on (linger_script_calls).
std::atomic<bool> lingering{false};

static_assert(std::atomic<lua_State*>::is_always_lock_free && std::atomic<int>::is_always_lock_free
        && std::atomic<bool>::is_always_lock_free && std::atomic<const resumed_frame*>::is_always_lock_free,
    "read from a signal handler");

void watch(lua_State* L, lua_Debug* event);

// Sets our hook on L, unless a script set a hook of its own there and the stop is not forced.
void stopAtEveryStep(lua_State* L)
{
    const lua_Hook hook = lua_gethook(L);
    if (hook == watch || hook == nullptr || forced.load(std::memory_order_relaxed))
        lua_sethook(L, watch, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
}

// Takes our hook off L.
void unhook(lua_State* L)
{
    if (lua_gethook(L) == watch)
        lua_sethook(L, nullptr, 0, 0);
}

// Arms the interruption of the call in progress: on the main state and on every coroutine being
// resumed.
void arm(lua_State* L)
{
    armed.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    stopAtEveryStep(L);
    for (const resumed_frame* frame = innermostResumed.load(std::memory_order_acquire); frame; frame = frame->outer)
        stopAtEveryStep(frame->thread);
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
    if (callDepth.load(std::memory_order_relaxed) == 0 || !armed.load(std::memory_order_relaxed)) {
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

// The lingering watch's signal, on the main thread: the outermost call has run an allowance since
// the game's own quit. It is interrupted whatever hook it set, and no script call starts after it.
void interruptLingering(int)
{
    const int savedErrno = errno;
    lua_State* L = watchedState.load(std::memory_order_relaxed);
    if (L && lingering.load(std::memory_order_relaxed) && callDepth.load(std::memory_order_relaxed) > 0
        && linger_watch::overdue()) {
        publish_activity();
        refuse_script_calls();
        forced.store(true, std::memory_order_relaxed);
        arm(L);
    }
    errno = savedErrno;
}

// lua_resume of co with its frame noted while it runs, armed when a request came meanwhile.
int resumeNoted(lua_State* co, int argumentCount)
{
    const resumed_frame frame{co, innermostResumed.load(std::memory_order_relaxed)};
    innermostResumed.store(&frame, std::memory_order_release);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (armed.load(std::memory_order_relaxed))
        stopAtEveryStep(co);
    const int status = lua_resume(co, argumentCount);
    innermostResumed.store(frame.outer, std::memory_order_relaxed);
    return status;
}

// The coroutine entries below are the interpreter's own (lbaselib.c), the thread noted.
enum coroutine_status { kRunning, kSuspended, kNormal, kDead };
const char* const kStatusNames[] = {"running", "suspended", "normal", "dead"};

coroutine_status statusOf(lua_State* L, lua_State* co)
{
    if (L == co)
        return kRunning;
    switch (lua_status(co)) {
    case LUA_YIELD:
        return kSuspended;
    case 0: {
        lua_Debug frame;
        if (lua_getstack(co, 0, &frame) > 0)
            return kNormal;
        return lua_gettop(co) == 0 ? kDead : kSuspended;
    }
    default:
        return kDead;
    }
}

// Moves the arguments to co and resumes it: the count of its results, moved to L, or -1 with
// its error (or why it could not be resumed) on L.
int resumeWith(lua_State* L, lua_State* co, int argumentCount)
{
    const coroutine_status status = statusOf(L, co);
    if (!lua_checkstack(co, argumentCount))
        luaL_error(L, "too many arguments to resume");
    if (status != kSuspended) {
        lua_pushfstring(L, "cannot resume %s coroutine", kStatusNames[status]);
        return -1;
    }
    lua_xmove(L, co, argumentCount);
    lua_setlevel(L, co);
    const int outcome = resumeNoted(co, argumentCount);
    if (outcome != 0 && outcome != LUA_YIELD) {
        lua_xmove(co, L, 1);
        return -1;
    }
    const int resultCount = lua_gettop(co);
    if (!lua_checkstack(L, resultCount + 1))
        luaL_error(L, "too many results to resume");
    lua_xmove(co, L, resultCount);
    return resultCount;
}

// coroutine.resume
int resumeEntry(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int resultCount = resumeWith(L, co, lua_gettop(L) - 1);
    if (resultCount < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    lua_insert(L, -(resultCount + 1));
    return resultCount + 1;
}

// The function coroutine.wrap answers; upvalue 1 is its thread. The coroutine's error is raised
// where it is called; an interrupted coroutine's stays the one that names its loop.
int wrappedEntry(lua_State* L)
{
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const int resultCount = resumeWith(L, co, lua_gettop(L));
    if (resultCount >= 0)
        return resultCount;
    if (interrupting)
        lua_pushstring(L, interruption);
    else if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// coroutine.wrap
int wrapEntry(lua_State* L)
{
    lua_State* co = lua_newthread(L);
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, wrappedEntry, 1);
    return 1;
}

void replaceCoroutineEntries(lua_State* L)
{
    lua_getglobal(L, "coroutine");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcfunction(L, resumeEntry);
    lua_setfield(L, -2, "resume");
    lua_pushcfunction(L, wrapEntry);
    lua_setfield(L, -2, "wrap");
    lua_pop(L, 1);
}

} // namespace

void watch_script_calls(lua_State* L)
{
    replaceCoroutineEntries(L);
    watchedState.store(L, std::memory_order_relaxed);
}

void unwatch_script_calls(lua_State* L)
{
    if (watchedState.load(std::memory_order_relaxed) != L)
        return;
    watchedState.store(nullptr, std::memory_order_relaxed);
    refused.store(false, std::memory_order_relaxed);
    lingering.store(false, std::memory_order_relaxed);
    linger_watch::stop();
    unhook(L);
    called_source::forget(L);
}

lua_State* watched_interpreter()
{
    return watchedState.load(std::memory_order_relaxed);
}

void interrupt_script_call()
{
    lua_State* L = watchedState.load(std::memory_order_relaxed);
    if (!L || callDepth.load(std::memory_order_relaxed) == 0)
        return;
    arm(L);
}

void linger_script_calls()
{
    if (lingering.load(std::memory_order_relaxed) || !watchedState.load(std::memory_order_relaxed))
        return;
    lingering.store(true, std::memory_order_relaxed);
    linger_watch::start(interruptLingering, callDepth.load(std::memory_order_relaxed) > 0);
}

void refuse_script_calls()
{
    refused.store(true, std::memory_order_relaxed);
}

bool script_calls_refused()
{
    return refused.load(std::memory_order_relaxed);
}

interruptible_call::interruptible_call(lua_State* L)
    : L(L)
{
    const int depth = callDepth.load(std::memory_order_relaxed) + 1;
    callDepth.store(depth, std::memory_order_relaxed);
    if (depth == 1 && lingering.load(std::memory_order_relaxed))
        linger_watch::callBegins();
}

interruptible_call::~interruptible_call()
{
    const int depth = callDepth.load(std::memory_order_relaxed) - 1;
    callDepth.store(depth, std::memory_order_relaxed);
    if (depth > 0)
        return;
    if (lingering.load(std::memory_order_relaxed))
        linger_watch::callEnds();
    if (!armed.load(std::memory_order_relaxed))
        return;
    interrupting = false;
    armed.store(false, std::memory_order_relaxed);
    forced.store(false, std::memory_order_relaxed);
    if (L == watchedState.load(std::memory_order_relaxed))
        unhook(L);
}
