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

bool quitWaits = false;

bool quitRequested()
{
    return quitWaits;
}

// Script global "signal": what the quit signal's handler does, from inside a script.
int signalQuit(lua_State*)
{
    quitWaits = true;
    interrupt_script_call();
    return 0;
}

class ScriptInterrupt : public KorvTest::ShellFixture {
protected:
    ScriptInterrupt()
    {
        quitWaits = false;
        startConsole(false);
        watch_script_calls(console->lua(), quitRequested);
        lua_register(console->lua(), "signal", signalQuit);
    }
    ~ScriptInterrupt() override { quitWaits = false; }
};

TEST_F(ScriptInterrupt, AWaitingQuitStopsOnlyTheCallThatRunsOnAndTheNextCallRunsWhole)
{
    quitWaits = true;
    EXPECT_TRUE(console->execute("short = 1"));
    EXPECT_FALSE(console->execute(
        "-- never ends\nwhile true do pcall(function() while true do end end) end", "media/game/onUpdate.lua"));
    EXPECT_THAT(logText(), HasSubstr("LUA ERROR: media/game/onUpdate.lua:2: interrupted by a quit request"));
    EXPECT_TRUE(console->execute("after = 2"));
    EXPECT_TRUE(console->execute("debugPrint(short + after)"));
    EXPECT_THAT(logText(), HasSubstr("\n3\n"));
}

TEST_F(ScriptInterrupt, ASignalStopsTheRunningScriptAtItsNextStepAndNothingOutsideACall)
{
    quitWaits = true;
    interrupt_script_call();
    EXPECT_TRUE(console->execute("calm = 1"));
    EXPECT_FALSE(console->execute("reached = 1\n\nsignal() reached = 2", "media/game/onLoad.lua"));
    EXPECT_THAT(logText(), HasSubstr("LUA ERROR: media/game/onLoad.lua:3: interrupted by a quit request"));
    EXPECT_TRUE(console->execute("debugPrint('reached ' .. reached)"));
    EXPECT_THAT(logText(), HasSubstr("reached 1\n"));
    EXPECT_THAT(logText(), Not(HasSubstr("reached 2")));
}

} // namespace
