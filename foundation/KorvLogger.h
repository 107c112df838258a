#pragma once

namespace Korvid {

// The engine's diagnostic channel. Messages go to the standard error stream as
// formatted; nothing is added, so every format ends in "\n" itself.
class Logger {
public:
    Logger() = delete;

    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // A line for the game maker (a limit the game's scripts ran into, a file not saved): given
    // to the host's game log without its line end when the host set one, else written to the
    // standard error stream. Any thread may log so: the lines are given one at a time.
    static void logForGame(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Sets the host's game log (null, the default, for none) and answers the one before; once
    // this returns, no line goes to the one before.
    using GameLog = void (*)(const char* line);
    static GameLog setGameLog(GameLog log);

    // Writes the bytes, each widened to one wide character, then a line end, to the
    // wide standard output stream and flushes it.
    static void logw(const char* text);
};

} // namespace Korvid
