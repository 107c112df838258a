#pragma once

struct lua_State;

// Interrupts the host interpreter's scripts on a quit request, as the standalone interpreter does
// on Ctrl-C, so that a script that never returns cannot keep the program from quitting: the script
// stops with an error naming its file and line ("media/game/onUpdate.lua:3: interrupted by a quit
// request"), which is also written to the error stream. Only the engine's calls into the
// interpreter (interruptible_call) are interrupted; once one is, every step of it raises the
// error again, so a pcall in the script cannot keep it going, until it returns to the engine.
//
// How a request reaches a running script: a signal handler arms the interrupt at once
// (interrupt_script_call sets a hook, which lua_sethook allows from a signal handler). A close of
// the window is an SDL event that nobody takes while a script runs, and SDL pumps events only on
// the thread that made the window, which is the one running the script; so a count hook asks
// `quitRequested`, which may pump them, once a call has run kWatchedInstructions instructions (far
// more than a frame's scripts take, so it costs nothing measurable) and again each as many later.
// A watcher thread could only read the X connection behind SDL's back.

// Watches the engine's calls into the interpreter of main state L (coroutines made afterwards
// inherit the watch); `quitRequested` says whether a quit waits.
void watch_script_calls(lua_State* L, bool (*quitRequested)());
// Ends the watch of L, before the interpreter closes.
void unwatch_script_calls(lua_State* L);
// Interrupts the watched interpreter's call in progress at its next step; outside a call, nothing.
// Async-signal-safe.
void interrupt_script_call();

// Marks the engine calling into a script for as long as it lives. The outermost one on the watched
// interpreter counts instructions from its start and ends an interruption as it returns.
class interruptible_call {
public:
    explicit interruptible_call(lua_State* L);
    ~interruptible_call();
    interruptible_call(const interruptible_call&) = delete;
    interruptible_call& operator=(const interruptible_call&) = delete;

private:
    lua_State* L;
};
