// The host's script calls under a quit request: what is interrupted, and what runs on.
#include "ShellTestFixture.h"
#include "script_interrupt.h"
#include "script_save.h"
#include "terminal.h"

#include <lua.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Script global "signal": what a quit request does to the running script, from inside it.
int signalQuit(lua_State*)
{
    interrupt_script_call();
    return 0;
}

// Script global "quit": what the game's own quit does to the running script.
int quitByGame(lua_State*)
{
    linger_script_calls();
    return 0;
}

// Runs for that many seconds of the thread's processor time.
void spin(double seconds)
{
    const auto cpuTime = [] {
        timespec time;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
    };
    for (const double started = cpuTime(); cpuTime() < started + seconds;) {}
}

// Script global "save": a save that runs longer than a call's script may linger (half a second of
// the thread's processor time).
int longSave(lua_State*)
{
    const script_save saving("long.xml");
    spin(0.6);
    return 0;
}

// Script global "saveCalling": a save inside which the function it is given runs, as a finalizer
// may run inside a save; its error is raised again once the save has ended.
int saveCalling(lua_State* L)
{
    int status = 0;
    {
        const script_save saving("calling.xml");
        status = lua_pcall(L, 0, 0, 0);
    }
    return status == 0 ? 0 : lua_error(L);
}

// Script global "inC": a call into C that runs a tenth of what a call may linger.
int callIntoC(lua_State*)
{
    spin(0.05);
    return 0;
}

class ScriptInterrupt : public KorvTest::ShellFixture {
protected:
    ScriptInterrupt() { restartConsole(); }

    // A new console in place of the one before, whose end ends its quit (unwatch_script_calls).
    void restartConsole()
    {
        delete console;
        startConsole(false);
        lua_register(console->lua(), "signal", signalQuit);
        lua_register(console->lua(), "quit", quitByGame);
        lua_register(console->lua(), "save", longSave);
        lua_register(console->lua(), "saveCalling", saveCalling);
        lua_register(console->lua(), "inC", callIntoC);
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

// However long a save lasts, it does not make the script linger: the lines after it run.
TEST_F(ScriptInterrupt, AfterTheGamesQuitCallsRunOnThroughLongSaves)
{
    EXPECT_TRUE(console->execute("quit() save() save() first = 1", "media/game/onUpdate.lua"));
    EXPECT_TRUE(console->execute("save() debugPrint('ran ' .. first)", "media/game/onUpdate.lua"));
    EXPECT_THAT(logText(), HasSubstr("ran 1\n"));
    EXPECT_THAT(logText(), Not(HasSubstr("interrupted")));
}

// A loop after the game's quit, however it is run and whatever it runs (calls into C, saves, under a
// hook of its own, inside a save), is interrupted naming its line, and no script call runs after it.
TEST_F(ScriptInterrupt, AfterTheGamesQuitALoopIsInterruptedAndNoCallRunsAfterIt)
{
    for (const char* loop :
        {"quit() while true do end", "quit() while true do pcall(function() while true do end end) end",
            "coroutine.wrap(function() quit() while true do end end)()",
            "quit() coroutine.resume(coroutine.create(function() while true do string.rep('x', 100) end end))",
            "quit() while true do inC() end", "quit() while true do local s = string.rep('x', 8000000) end",
            "quit() while true do save() end", "quit() saveCalling(function() while true do end end)",
            "quit() debug.sethook(function() end, '', 1000000) while true do end",
            "quit() coroutine.wrap(function() debug.sethook(function() end, '', 1000) while true do end end)()"}) {
        SCOPED_TRACE(loop);
        restartConsole();
        EXPECT_FALSE(console->execute(std::string("-- spins\n") + loop, "media/game/onUpdate.lua"));
        EXPECT_THAT(logText(), HasSubstr("LUA ERROR: media/game/onUpdate.lua:2: interrupted by a quit request"));
        const std::string before = logText();
        EXPECT_TRUE(console->execute("debugPrint('ran')"));
        EXPECT_EQ(logText(), before);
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
