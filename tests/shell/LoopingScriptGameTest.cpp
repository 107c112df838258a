// A room script that never returns, in the real program: a quit request (Ctrl-C, SIGTERM, a close
// of the window) interrupts it with an error that names its file and line, and the program quits
// as for the request.
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using KorvTest::occurrences;
using KorvTest::TanselSession;

enum class Request { CtrlC, Terminate, CloseWindow };

struct LoopingCase {
    const char* name;
    // The room's script file that loops, below media/loop/.
    const char* file;
    // Its third line: it says "spinning", then never returns.
    const char* loop;
    Request request;
};

const LoopingCase kCases[] = {
    {"a loop in onUpdate, SIGTERM", "onUpdate.lua", "while true do turns = turns + 1 end", Request::Terminate},
    {"a loop in onLoad, Ctrl-C", "onLoad.lua", "while true do turns = turns + 1 end", Request::CtrlC},
    {"a loop in onUpdate, the window closed", "onUpdate.lua", "while true do turns = turns + 1 end",
        Request::CloseWindow},
    {"a loop around a pcall of a loop, SIGTERM", "onUpdate.lua",
        "while true do pcall(function() while true do end end) end", Request::Terminate},
    {"a loop in a coroutine, SIGTERM", "onUpdate.lua",
        "coroutine.resume(coroutine.create(function() while true do end end))", Request::Terminate},
};

// Sends the request and waits for the program to end; its exit status.
int ask(TanselSession& session, Request request)
{
    switch (request) {
    case Request::CtrlC:
        return session.endBySignal(SIGINT);
    case Request::Terminate:
        return session.endBySignal(SIGTERM);
    case Request::CloseWindow:
        return session.closeWindow();
    }
    return -1;
}

TEST(LoopingScriptGame, AQuitRequestInterruptsTheScriptNamingItsLineAndQuits)
{
    for (const LoopingCase& looping : kCases) {
        SCOPED_TRACE(looping.name);
        TanselSession session({});
        session.writeRoom("loop",
            {{"scene", "Scene"},
                {looping.file,
                    std::string("-- spins for ever once it has said so\nlocal turns = 0\n"
                                "debugPrint(\"spinning\") ")
                        + looping.loop + "\n"}});
        session.start();
        ASSERT_TRUE(session.waitForLog("spinning")) << session.output();
        EXPECT_EQ(ask(session, looping.request), 0) << session.output();
        const std::string where = std::string("media/loop/") + looping.file + ":3: interrupted by a quit request";
        EXPECT_NE(session.log().find("LUA ERROR: " + where), std::string::npos) << session.log();
        EXPECT_NE(session.output().find(where), std::string::npos) << session.output();
        // No frame ran the loop again after the request.
        EXPECT_EQ(occurrences(session.log(), "interrupted"), 1) << session.log();
        EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
    }
}

} // namespace
