// A log that cannot take a line holds nothing, in the real program: not the game, not its end. A
// line the log cannot take at once (a named pipe whose reader does not read, a full device) is
// left out, and the error stream says once that the log is not being written; a named pipe that
// nothing reads is refused at the start, and the ends do not wait for a reader either.
#include "TanselSession.h"
#include "quit_watch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

using KorvTest::occurrences;
using KorvTest::TanselSession;

// What debug_log.txt is when the program starts.
enum class Log {
    // A named pipe that a reader holds open and never reads: it is full after 64 kB.
    UnreadPipe,
    // A named pipe that nothing holds open for reading.
    PipeWithoutReader,
    // A link to /dev/full, which takes no byte.
    FullDevice,
};
// Itself: the game quits on its own; Terminate: SIGTERM once the room's script runs.
enum class Request { Itself, Terminate };

struct BlockedLogCase {
    const char* name;
    Log log;
    // The room's onLoad.lua, which says "spinning" (on the error stream, where the log is refused)
    // before it waits for the request.
    const char* onLoad;
    Request request;
    int status;
    // What the error stream says, once.
    const char* said;
};

// Far more than a pipe holds, then the game's quit.
const char* const kLinesThenQuit = "for i = 1, 2000 do debugPrint(string.rep(\"x\", 100)) end\n"
                                   "project_bridge():Quit()\n";
const char* const kLinesForEver = "-- writes lines until the quit request\n"
                                  "debugPrint(\"spinning\")\n"
                                  "while true do debugPrint(string.rep(\"x\", 100)) end\n";
const char* const kLoopInAFinalizer =
    "debugPrint(\"spinning\")\n"
    "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil collectgarbage()\n";

const char* const kNotWritten = "debug_log.txt is not being written (";

const BlockedLogCase kCases[] = {
    {"a pipe held unread, the game's quit", Log::UnreadPipe, kLinesThenQuit, Request::Itself, 0,
        "debug_log.txt is not being written (a pipe that is not being read)"},
    {"a pipe held unread, a loop of lines, SIGTERM", Log::UnreadPipe, kLinesForEver, Request::Terminate, 0,
        "media/log/onLoad.lua:3: interrupted by a quit request"},
    {"a pipe held unread, a loop in a finalizer, SIGTERM", Log::UnreadPipe,
        "for i = 1, 2000 do debugPrint(string.rep(\"x\", 100)) end\n"
        "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil collectgarbage()\n",
        Request::Terminate, QuitWatch::kOverdueStatus, "The game did not end within 2 seconds of the quit request"},
    {"a pipe without a reader, a loop in a finalizer, SIGTERM", Log::PipeWithoutReader, kLoopInAFinalizer,
        Request::Terminate, QuitWatch::kOverdueStatus, "The game did not end within 2 seconds of the quit request"},
    {"/dev/full, the game's quit", Log::FullDevice, kLinesThenQuit, Request::Itself, 0,
        "debug_log.txt is not being written (No space left on device)"},
};

class BlockedLog : public testing::TestWithParam<BlockedLogCase> {};

// The log itself is never read here: reading a pipe would empty it.
TEST_P(BlockedLog, NeitherTheGameNorItsEndWaitsForTheLog)
{
    const BlockedLogCase& blocked = GetParam();
    TanselSession session({});
    session.writeRoom("log", {{"scene", "Scene"}, {"onLoad.lua", blocked.onLoad}});
    const std::string path = session.folder().file("debug_log.txt");
    int reader = -1;
    if (blocked.log == Log::FullDevice) {
        ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
    } else {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        if (blocked.log == Log::UnreadPipe)
            reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    session.start();
    int status = -1;
    if (blocked.request == Request::Itself) {
        status = session.waitForExit();
    } else {
        const bool logRefused = blocked.log == Log::PipeWithoutReader;
        ASSERT_TRUE(session.waitForOutput(logRefused ? "spinning" : kNotWritten)) << session.output();
        status = session.endBySignal(SIGTERM);
    }
    EXPECT_EQ(status, blocked.status) << session.output();
    EXPECT_EQ(occurrences(session.output(), blocked.said), 1) << session.output();
    EXPECT_EQ(occurrences(session.output(), kNotWritten), blocked.log == Log::PipeWithoutReader ? 0 : 1)
        << session.output();
    EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
    if (reader >= 0)
        close(reader);
}

INSTANTIATE_TEST_SUITE_P(BlockedLogGame, BlockedLog, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<BlockedLogCase>& info) { return KorvTest::caseNameOf(info.param.name); });

} // namespace
