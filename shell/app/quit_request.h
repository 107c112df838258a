#pragma once

#include <cstdint>

// Every quit request goes through here: a signal, a close of the window (taken by the message loop
// or, while the main thread is busy, by the quit watch), the game's own quit.

// A request from outside the game: the script call in progress is interrupted at once
// (interrupt_script_call), no script call starts after it (refuse_script_calls) and the quit watch
// counts the deadline from the first. Main thread only (the quit signals' handler runs there);
// async-signal-safe.
void request_quit();
// The game's own quit (the bridge's Quit, F4, the type screen's back-out), a quit the game chose:
// the script calls of the delivery or the frame under way all run, and only a call that runs on
// as a loop does is interrupted (linger_script_calls); no deadline counts until its close comes
// (request_close). True the first time, when the caller posts the close that ends the game. Main
// thread only.
bool request_quit_by_game();
// A close of the window waits in the queue: after the game's own quit, its close, which ends
// script calls (refuse_script_calls) and the game (program_ends); before, a quit request
// (request_quit). Main thread only.
void request_close();
// The program has decided to end: from the first call on, the quit watch counts the deadline
// whatever the way out runs (the window's, the sound's and the libraries' ends). Main thread only.
void program_ends();
// The steady clock's time of the first program_ends, in nanoseconds; 0 before.
std::int64_t program_end_time();
// The steady clock's time of the first request_quit, in nanoseconds (steady_now); 0 before any.
std::int64_t first_quit_request();
// True once, after the first request: the frame loop turns it into a close of the window.
bool take_quit_request();
// The monotonic clock in nanoseconds. Async-signal-safe.
std::int64_t steady_now();
