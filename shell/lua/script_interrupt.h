#pragma once

struct lua_State;

// Interrupts the host interpreter's scripts on a quit request, as the standalone interpreter does
// on Ctrl-C, so that a script that never returns cannot keep the program from quitting: the script
// stops with an error naming its file and line ("media/game/onUpdate.lua:3: interrupted by a quit
// request"), which is also written to the error stream. Only the engine's calls into the
// interpreter (interruptible_call) are interrupted; once one is, every step of it raises that same
// error again (the innermost loop's, also where a coroutine's loop returns to its resume), so a
// pcall in the script cannot keep it going, until it returns to the engine.
//
// No hook is set while no request came: a call runs at full speed. A request arms the hook on the
// states that run: the main state and every coroutine being resumed. coroutine.resume and
// coroutine.wrap are replaced by the interpreter's own entries (the same C levels, results and
// errors) that also note the thread they resume in a frame on their C stack, however deep. A
// hook set on the main state does not reach a coroutine, which copies its hook only when made. A
// finalizer (run with hooks off) or a long call into C is not reached: the quit watch's deadline
// ends those. A hook a script set itself is left alone by a request from outside.
//
// The game's own quit interrupts nothing at once (linger_script_calls): a thread of its own
// (linger_watch) counts the time of each outermost call's script and, apart, of the saves it
// called, and interrupts only a call that runs on past either allowance, whatever it runs: a loop
// under a hook of its own (which ours then replaces), a loop of calls into C or of saves.

// Watches the engine's calls into the interpreter of main state L and replaces its coroutine.resume
// and coroutine.wrap.
void watch_script_calls(lua_State* L);
// Ends the watch of L, before the interpreter closes; script calls are no longer refused.
void unwatch_script_calls(lua_State* L);
// The watched interpreter's main state, or null. Main thread.
lua_State* watched_interpreter();
// Interrupts the watched interpreter's call in progress at its next step; outside a call, nothing.
// Main thread only (the quit signals' handler runs there); async-signal-safe.
void interrupt_script_call();

// From the game's own quit on, an outermost script call (the one in progress counted from now) that
// has run half a second of the main thread's processor time outside its saves (linger_watch::
// ALLOWANCE; a busy machine's waits do not count), or five seconds of the main thread's own time
// in its saves (SAVE_ALLOWANCE, see script_save), is interrupted as above, and no script call
// starts after it (refuse_script_calls). A save under way then runs on, as no hook reaches it, and
// the call stops at its next step; until then the lines after a save run. Later calls change
// nothing. Main thread.
void linger_script_calls();

// From a quit request on, no new script call of the engine starts: host_pcall, event deliveries
// and the class library's loading call nothing and write nothing. Async-signal-safe; main thread.
void refuse_script_calls();
bool script_calls_refused();

// Marks the engine calling into a script for as long as it lives. The outermost one on the watched
// interpreter ends an interruption as it returns.
class interruptible_call {
public:
    explicit interruptible_call(lua_State* L);
    ~interruptible_call();
    interruptible_call(const interruptible_call&) = delete;
    interruptible_call& operator=(const interruptible_call&) = delete;

private:
    lua_State* L;
};
