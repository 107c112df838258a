#pragma once

// Ctrl-C in the terminal (SIGINT) and a polite kill (SIGTERM) end the game as a close of
// its window does. The handler only notes the signal and interrupts the script call in progress
// (interrupt_script_call); the frame loop asks for the close.
// The same signal again, before the game has ended, ends the process at once.
void catch_quit_signals();
// Whether a signal was noted and not yet taken.
bool quit_signal_noted();
// True once for each noted signal.
bool take_quit_signal();
