#pragma once

// Ends the process with `status` once the program's own work is done: the sound devices closed,
// the standard streams flushed and, in the sanitizer build, the leak check made; then _exit, so no
// library's exit handler runs (a driver's that waits on a thread of its own would hold the process
// for ever). Whatever of this waits is the quit watch's to end (program_ends). Main thread.
[[noreturn]] void end_program(int status);
