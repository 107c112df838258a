#pragma once

// The program's own work at its end, once the game has ended: the sound devices closed and the
// standard streams flushed. Whatever of this waits is the quit watch's to end (program_ends).
// Main thread.
void finish_program();

// Ends the process with `status` once finish_program has run: in the sanitizer build after the
// leak check, which otherwise runs from an exit handler; then _exit, so that no library's exit
// handler runs (a driver's that waits on a thread of its own would hold the process for ever).
[[noreturn]] void end_program(int status);
