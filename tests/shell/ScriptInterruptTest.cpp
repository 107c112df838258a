// The host's script calls under a quit request: what is interrupted, and what runs on.
#include "ShellTestFixture.h"
#include "script_interrupt.h"
#include "terminal.h"

#include <lua.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Script global "signal": what a quit request does to the running script, from inside it.
int signalQuit(lua_State*)
{
    interrupt_script_call();
    return 0;
}

class ScriptInterrupt : public KorvTest::ShellFixture {
protected:
    ScriptInterrupt()
    {
        startConsole(false);
        lua_register(console->lua(), "signal", signalQuit);
    }
};

TEST_F(ScriptInterrupt, AnInterruptedCallStopsThroughItsPcallsAndTheNextCallRunsWhole)
{
    EXPECT_TRUE(console->execute("short = 1"));
    EXPECT_FALSE(console->execute("-- never ends\nwhile true do pcall(function() signal() while true do end end) end",
        "media/game/onUpdate.lua"));
    EXPECT_THAT(logText(), HasSubstr("LUA ERROR: media/game/onUpdate.lua:2: interrupted by a quit request"));
    EXPECT_TRUE(console->execute("after = 2"));
    EXPECT_TRUE(console->execute("debugPrint(short + after)"));
    EXPECT_THAT(logText(), HasSubstr("\n3\n"));
}

TEST_F(ScriptInterrupt, ASignalStopsTheRunningScriptAtItsNextStepAndNothingOutsideACall)
{
    interrupt_script_call();
    EXPECT_TRUE(console->execute("calm = 1"));
    EXPECT_FALSE(console->execute("reached = 1\n\nsignal() reached = 2", "media/game/onLoad.lua"));
    EXPECT_THAT(logText(), HasSubstr("LUA ERROR: media/game/onLoad.lua:3: interrupted by a quit request"));
    EXPECT_TRUE(console->execute("debugPrint('reached ' .. reached)"));
    EXPECT_THAT(logText(), HasSubstr("reached 1\n"));
    EXPECT_THAT(logText(), Not(HasSubstr("reached 2")));
}

TEST_F(ScriptInterrupt, NoHookWatchesACallUntilARequestComes)
{
    EXPECT_TRUE(console->execute("debugPrint('hook: ' .. tostring(debug.gethook()))"));
    EXPECT_THAT(logText(), HasSubstr("hook: nil\n"));
}

// The loop inside a coroutine is what the message names, in the log too, however the coroutine
// runs: the script that resumed it stops with the same message.
TEST_F(ScriptInterrupt, ALoopInACoroutineIsNamedWhereverTheInterruptionReturns)
{
    for (const char* resume : {"coroutine.resume(coroutine.create(spin))", "coroutine.wrap(spin)()",
             "coroutine.resume(coroutine.create(function() coroutine.resume(coroutine.create(spin)) end))"}) {
        SCOPED_TRACE(resume);
        EXPECT_FALSE(console->execute(std::string("local function spin()\n  signal() while true do end\nend\n")
                + "while true do " + resume + " end",
            "media/game/onLoad.lua"));
        EXPECT_THAT(logText(), HasSubstr("LUA ERROR: media/game/onLoad.lua:2: interrupted by a quit request"));
        EXPECT_THAT(logText(), Not(HasSubstr("onLoad.lua:4:")));
    }
}

TEST_F(ScriptInterrupt, ARefusedCallRunsNothingAndWritesNothing)
{
    refuse_script_calls();
    const std::string before = logText();
    EXPECT_TRUE(console->execute("debugPrint('ran') error('failed')", "media/game/onLoad.lua"));
    EXPECT_EQ(logText(), before);
}

} // namespace
