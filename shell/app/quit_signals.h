#pragma once

// Ctrl-C in the terminal (SIGINT) and a polite kill (SIGTERM) end the game as a close of
// its window does. The handler only notes the signal; the frame loop asks for the close.
// The same signal again, before the game has ended, ends the process at once.
void catch_quit_signals();
// True once for each noted signal.
bool take_quit_signal();
