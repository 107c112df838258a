#pragma once

#include <cstddef>

namespace Korvid {

// Ends the process with `status` once it has said why: the text (which holds its own line end) is
// appended to the log at `logPath` (none when empty), then written to the error stream, neither of
// which may hold the end. The log's write does not wait (LogFile::appendTo); the error stream's
// (a pipe that nobody reads would hold it) is left to a thread of its own, which ends the process
// once written, and the end comes regardless after two fifths of a second. Allocates nothing, so a
// thread stopped anywhere holds nothing it waits for; the text may live on the caller's stack. Any
// thread, but not a signal handler.
[[noreturn]] void endProcessSaying(const char* text, std::size_t length, const char* logPath, int status);

} // namespace Korvid
