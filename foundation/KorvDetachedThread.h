#pragma once

namespace Korvid {

// Starts `run` on a detached thread of its own that runs until the process ends, with every
// signal blocked: the signals meant for the process go to its other threads. False when no thread
// could be started.
bool startDetachedThread(void (*run)());

} // namespace Korvid
