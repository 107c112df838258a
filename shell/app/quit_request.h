#pragma once

#include <cstdint>

// Every quit request goes through here: a signal, a close of the window (taken by the message loop
// or, while the main thread is busy, by the quit watch), the game's own quit. From the first on, no
// script call starts (refuse_script_calls) and the quit watch counts the deadline from its time.

// A request from outside the game: the script call in progress is interrupted at once
// (interrupt_script_call). Main thread only (the quit signals' handler runs there);
// async-signal-safe.
void request_quit();
// The game's own quit (the bridge's Quit, F4, the type screen's back-out): the script call in
// progress runs on to its end, which a game that quits on purpose reaches at once; the quit watch
// interrupts it once it has kept the main thread from its loop for longer. Main thread only.
void request_quit_by_game();
// The steady clock's time of the first request, in nanoseconds (steady_now); 0 before any.
std::int64_t first_quit_request();
// True once, after the first request: the frame loop turns it into a close of the window.
bool take_quit_request();
// The monotonic clock in nanoseconds. Async-signal-safe.
std::int64_t steady_now();
