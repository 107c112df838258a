#pragma once

// Ctrl-C in the terminal (SIGINT) and a polite kill (SIGTERM) are quit requests (request_quit),
// which the frame loop turns into a close of the window. The same signal again, before the game
// has ended, ends the process at once.
void catch_quit_signals();
