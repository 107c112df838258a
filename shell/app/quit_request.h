#pragma once

#include <cstdint>

// Every quit request goes through request_quit: a signal, a close of the window (taken by the
// message loop or, while the main thread is busy, by the quit watch), the game's own quit. From the
// first on, no script call starts (refuse_script_calls), the call that runs is interrupted
// (interrupt_script_call), and the quit watch counts the deadline from its time.
// Async-signal-safe; any thread.
void request_quit();
// The steady clock's time of the first request, in nanoseconds (steady_now); 0 before any.
std::int64_t first_quit_request();
// True once, after the first request: the frame loop turns it into a close of the window.
bool take_quit_request();
// The monotonic clock in nanoseconds. Async-signal-safe.
std::int64_t steady_now();
