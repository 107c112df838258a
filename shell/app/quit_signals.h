#pragma once

// Ctrl-C in the terminal (SIGINT) and a polite kill (SIGTERM) are quit requests, made on the main
// thread (request_quit) whichever thread the signal reaches: another thread's handler hands it on.
// The same signal again, before the game has ended, ends the process at once. Called on the main
// thread, before any thread of ours starts.
void catch_quit_signals();
// Makes a quit request on the main thread, from any thread, by a signal of its own (SIGUSR1):
// the request is made whatever the main thread runs. Async-signal-safe.
void ask_main_thread_to_quit();
// Keeps the quit signals from the calling thread, so that they reach another.
void block_quit_signals();
