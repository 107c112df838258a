/*
 * Drives the script host in-process: tests write small class libraries and game files, start a
 * console on them, run script text through it and compare script globals, the engine log and the
 * error stream with exact texts. Results come back by two paths, globals turned to text by the
 * script's own tostring and the log read with logText. Library and game files must be written
 * before startConsole, which loads the class library. Several tests also check that the Lua stack
 * is empty again, since a value left behind would shift what later code finds there.
 */
#include "ShellTestFixture.h"
#include "storedfunc.h"
#include "terminal.h"

#include <lua.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// L() asks the console at the moment of the call, so it is usable only between startConsole and
// the deletion of the console. The assertion in run leaves run alone: a test whose script text
// fails goes on with its next line.
class LuaHost : public KorvTest::ShellFixture {
protected:
    lua_State* L() const { return console->lua(); }

    // The script global as the script's tostring gives it.
    std::string global(const char* name)
    {
        // The function goes on the stack before its argument, as lua_call expects. A global that
        // was never set reads as "nil", which the tests use to show that something did not happen.
        lua_getglobal(L(), "tostring");
        lua_getglobal(L(), name);
        lua_call(L(), 1, 1);
        // The text is copied before the pop, because the interpreter may collect a string that is
        // no longer on its stack.
        std::string value = lua_message(L(), -1);
        lua_pop(L(), 1);
        return value;
    }

    // Runs script text that must succeed.
    void run(const std::string& text) { ASSERT_TRUE(console->execute(text)) << text << "\n" << logText(); }
};

TEST_F(LuaHost, StartUpLoadsTheClassLibraryAndTheListedClassesInOrder)
{
    // Each module appends its own name to order, so the global records the sequence of loads. The
    // sequence of this list does not matter: defaults and project_util are written in the middle
    // and expected last.
    for (const char* module :
        {"class", "Korvid", "KorvcoreClasses", "defaults", "project_util", "alpha", "beta", "gamma", "body", "button"})
        writeLibrary(
            std::string("API/") + module + ".lua", std::string("order = (order or '') .. '") + module + ",'\n");
    // The lists mix CRLF, blank lines, leading spaces, a tab and a last line without an end. The
    // names must come out clean all the same: a carriage return kept with alpha, for example,
    // would ask for a module that does not exist.
    writeLibrary("media/project_classes.txt", "alpha\r\n\n  beta\tgamma");
    writeLibrary("media/physics2d_classes.txt", "\n\n body \n");
    writeLibrary("media/UI_classes.txt", "button");
    startConsole(false);
    EXPECT_EQ(global("order"), "class,Korvid,KorvcoreClasses,alpha,beta,gamma,body,button,defaults,project_util,");
    EXPECT_EQ(lua_gettop(L()), 0) << "the start-up leaves the stack empty";
}

// Every module and list the start-up loads, held by the game as well: the engine loads its own,
// and the game's require of such a name gets the game's file, or the library's module (not
// loaded again) when the game has none.
TEST_F(LuaHost, TheGamesFilesOfLibraryNamesAreTheGamesOwnModules)
{
    // The library's UIClasses counts its loads, the first of which comes from this list at
    // start-up. The count must still be 1 after the game's require below.
    writeLibrary("media/UI_classes.txt", "UIClasses");
    writeLibrary("API/UIClasses.lua", "library_loads = (library_loads or 0) + 1\nreturn 'the library UIClasses'\n");
    // Each of the game's files appends to game_loads and returns a text of its own, so the test
    // can tell both whether a file ran and whose module require returned.
    for (const char* module :
        {"class", "Korvid", "KorvcoreClasses", "UIClasses", "defaults", "project_util", "listed_by_the_game"})
        writeContent(std::string(module) + ".lua",
            std::string("game_loads = (game_loads or '') .. '") + module + ",'\nreturn \"the game's " + module
                + "\"\n");
    for (const char* list : {"project_classes", "physics2d_classes", "UI_classes"})
        writeContent(std::string("media/") + list + ".txt", "listed_by_the_game");
    startConsole(false);
    EXPECT_EQ(global("game_loads"), "nil") << "the start-up loads no file of the game";
    EXPECT_EQ(global("loaded_defaults"), "true");
    run("own_defaults = require('defaults') own_class = require('class')");
    EXPECT_EQ(global("own_defaults"), "the game's defaults");
    EXPECT_EQ(global("own_class"), "the game's class");
    EXPECT_EQ(global("game_loads"), "defaults,class,");
    // The game's file goes before the first require of this name: require remembers what it has
    // returned, so after an earlier call the removal would change nothing.
    std::remove((folder.path() + "/content/UIClasses.lua").c_str());
    run("library_ui = require('UIClasses')");
    EXPECT_EQ(global("library_ui"), "the library UIClasses");
    EXPECT_EQ(global("library_loads"), "1") << "the library's module is not loaded again";
}

TEST_F(LuaHost, ScriptModulesAndHostGlobalsAreOpenedButNotPhysics3D)
{
    startConsole(false);
    // The type names are joined into one text: four times "table", then "nil" for Physics3D.
    run("kinds = type(Korvcore) .. type(Project) .. type(Physics2D) .. type(UI) .. type(Physics3D)");
    EXPECT_EQ(global("kinds"), "tabletabletabletablenil");
    run("hosts = type(debugPrint) .. type(__customError) .. type(__are_same_c_class) .. type(string.format)");
    EXPECT_EQ(global("hosts"), "functionfunctionfunctionfunction");
}

TEST_F(LuaHost, RequireFindsModulesUnderApiAndNamesThemWithoutTheFolder)
{
    writeContent("API/helper.lua", "return { answer = 42 }\n");
    writeContent("API/broken_at_run.lua", "error('inside')\n");
    startConsole(false);
    // The error stream is captured around this one require, which keeps the messages of the
    // start-up out of the comparison.
    testing::internal::CaptureStderr();
    run("helper_answer = require('helper').answer");
    const std::string engineLog = testing::internal::GetCapturedStderr();
    EXPECT_EQ(global("helper_answer"), "42");
    EXPECT_THAT(engineLog, HasSubstr("Loading custom class: helper.lua\n"));
    run("ok, message = pcall(require, 'broken_at_run')");
    EXPECT_THAT(global("message"), HasSubstr("API/broken_at_run.lua:1: inside"));
}

TEST_F(LuaHost, RequireOfMissingOrBrokenModulesFailsWithTheLoadersMessage)
{
    writeContent("broken.lua", "this is not lua\n");
    startConsole(false);
    run("ok, missing = pcall(require, 'nowhere')");
    EXPECT_THAT(global("missing"),
        HasSubstr("\n\tno file 'nowhere.lua' or 'API/nowhere.lua' in " + folder.file("content")
            + " or the working folder\n\tno file 'API/nowhere.lua' in the class library (" + folder.file("library")
            + ")"))
        << "the places of the game's search path, then the library's";
    run("ok, broken = pcall(require, 'broken')");
    EXPECT_THAT(global("broken"), HasSubstr("broken.lua"));
    // The parser takes "this" as the start of an assignment and finds "is" where the equals sign
    // belongs, hence this message.
    EXPECT_THAT(global("broken"), HasSubstr("'=' expected"));
}

TEST_F(LuaHost, FailingClassLibraryEndsTheProcessWithTheInterpretersMessage)
{
    writeLibrary("API/defaults.lua", "error('defaults are broken')\n");
    // In this style the death test runs in a fresh process that repeats the test from its start,
    // so the broken file is written there too. The process that ends is the child; in the parent
    // startConsole never runs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startConsole(false), testing::ExitedWithCode(EXIT_FAILURE),
        "The interpreter could not start: .*defaults are broken");
}

TEST_F(LuaHost, MissingClassLibraryFileEndsTheProcess)
{
    std::remove((folder.path() + "/library/API/class.lua").c_str());
    // The game has a class.lua of its own here, which must not stand in for the library's missing
    // one at start-up.
    writeContent("class.lua", "-- the game's own\n");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startConsole(false), testing::ExitedWithCode(EXIT_FAILURE),
        "module 'class' not found:.*no file 'API/class.lua' in the class library");
}

TEST_F(LuaHost, ExecuteReportsFailuresInTheLogAlsoOutsideDebugMode)
{
    startConsole(false);
    EXPECT_TRUE(console->execute("x = 1"));
    EXPECT_FALSE(console->execute("x = = 2"));
    EXPECT_FALSE(console->execute("error('went wrong')"));
    // A table carries no text and no position, so the record says "(Unprintable)" and names the
    // place that raised it.
    EXPECT_FALSE(console->execute("error({})"));
    EXPECT_EQ(logText(),
        "LUA ERROR: [string \"x = = 2\"]:1: unexpected symbol near '='\n"
        "LUA ERROR: [string \"error('went wrong')\"]:1: went wrong\n"
        "LUA ERROR: (Unprintable) raised at [string \"error({})\"]:1\n");
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaHost, CompiledFunctionsTakeConsecutiveKeysAndClearTheirEntryWhenDeleted)
{
    startConsole(false);
    storedfunc* first = console->compile("calls = (calls or 0) + 1");
    storedfunc* second = console->compile("calls = (calls or 0) + 10");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->key, first->key + 1);
    // The key is copied because the object is gone when the registry is read below.
    const int firstKey = first->key;
    EXPECT_TRUE(first->execute());
    delete first;
    // Reads the registry entry directly: nil shows that the deletion released the compiled
    // function, which the registry would otherwise keep alive.
    lua_rawgeti(L(), LUA_REGISTRYINDEX, firstKey);
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_pop(L(), 1);
    EXPECT_TRUE(second->execute());
    // The first function ran once and added 1, the second added 10 after the first was deleted: 11
    // shows that the deletion left the neighbouring entry alone.
    EXPECT_EQ(global("calls"), "11");
    delete second;
}

TEST_F(LuaHost, TextThatDoesNotCompileGivesNoStoredFunctionAndNoLogRecord)
{
    startConsole(false);
    // Taken after the start-up, which may have used keys itself.
    const int nextKey = storedfunc::key_generator;
    EXPECT_EQ(console->compile("if then"), nullptr);
    EXPECT_EQ(storedfunc::key_generator, nextKey) << "no key is taken";
    EXPECT_EQ(logText(), "");
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaHost, TextOfANamedSourceIsReportedWithTheSourcesNameAndLine)
{
    // Debug mode decides where a compile error goes, to the log or to the error stream. A failure
    // while running reaches the log in both modes, in debug mode with its status name before it.
    const struct {
        bool debug;
        std::string log;
        std::string errorStream;
    } modes[] = {
        {true,
            "Error compiling: LUA_ERRSYNTAX\nmedia/game/onUpdate.lua:2: unexpected symbol near '='\n"
            "Error running: LUA_ERRRUN\nLUA ERROR: media/game/onLoad.lua:3: fell over\n",
            ""},
        {false, "LUA ERROR: media/game/onLoad.lua:3: fell over\n",
            "Error compiling: media/game/onUpdate.lua:2: unexpected symbol near '='\n"},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.debug ? "debug mode" : "outside debug mode");
        std::remove("debug_log.txt");
        startConsole(mode.debug);
        testing::internal::CaptureStderr();
        EXPECT_EQ(console->compile("-- each frame\nx = = 1", "media/game/onUpdate.lua"), nullptr);
        EXPECT_FALSE(console->execute("-- once\n\nerror('fell over')", "media/game/onLoad.lua"));
        const std::string errorStream = testing::internal::GetCapturedStderr();
        EXPECT_EQ(logText(), mode.log);
        EXPECT_EQ(errorStream, mode.errorStream);
        // This mode's host ends before the next round starts another in the other mode, and the
        // pointer is cleared so that nothing reaches the deleted one.
        delete console;
        console = nullptr;
    }
}

TEST_F(LuaHost, AFailureRaisedFrameAfterFrameIsWrittenOnceAndCounted)
{
    startConsole(false);
    // Two failures in each of 150 frames in a row, ticks counting the frames.
    for (int frame = 0; frame < 150; ++frame, ++ticks) {
        // The tick comes before the frame's failures. Of 150 failures the first is written in full
        // and 149 are repeats, reported at the 10th and the 100th and, with the total, when the
        // run ends.
        console->tick();
        console->report_repeating_failure(LUA_ERRRUN, "first");
        console->report_repeating_failure(LUA_ERRRUN, "second");
    }
    // A frame without them ends their runs; the first then fails in two more frames.
    console->tick();
    ++ticks;
    for (int frame = 0; frame < 2; ++frame, ++ticks) {
        console->tick();
        console->report_repeating_failure(LUA_ERRRUN, "first");
    }
    // Leaves a frame without a failure before the closing tick, which then ends the run and writes
    // its single repeat. Without it the last record would not be due yet.
    ++ticks;
    console->tick();
    EXPECT_EQ(logText(),
        "LUA ERROR: first\nLUA ERROR: second\n"
        "LUA ERROR repeated 10 times: first\nLUA ERROR repeated 10 times: second\n"
        "LUA ERROR repeated 100 times: first\nLUA ERROR repeated 100 times: second\n"
        "LUA ERROR repeated 149 times: first\nLUA ERROR repeated 149 times: second\n"
        "LUA ERROR: first\nLUA ERROR repeated once: first\n");
}

// A handler that fails at every run, its runs 25 frames apart as a timer's four times a second:
// its failure is written once and counted as one raised frame after frame, until it runs
// without failing or ends.
TEST_F(LuaHost, AHandlerFailingAtEveryRunIsWrittenOnceAndCountedWhateverTheFramesBetween)
{
    startConsole(false);
    // Level 0 keeps error from putting the file and line before the message, so the log shows the
    // bare text.
    run("function __handleEvent(object) if object.fails then error('the timer broke it', 0) end end\n"
        "ticker = {fails = true}; ticker.__ptr = Korvcore.EventHandler(ticker)\n"
        "timer, tick = Korvcore.EventDispatcher(), Korvcore.Event()\n"
        "Korvcore.EventDispatcher_addEventListener(timer, ticker.__ptr, 0)\n"
        "function fire() Korvcore.EventDispatcher_dispatchEventNoDelete(timer, tick, 0) end");
    const auto fireAfterFrames = [this](const std::string& line) {
        for (int frame = 0; frame < 25; ++frame, ++ticks)
            console->tick();
        run(line);
    };
    // Twelve failing runs make one full record and 11 repeats: the 10th is reported as it comes,
    // the 11 once the handler runs without failing.
    for (int runs = 0; runs < 12; ++runs)
        fireAfterFrames("fire()");
    fireAfterFrames("ticker.fails = false; fire()");
    fireAfterFrames("ticker.fails = true; fire()");
    fireAfterFrames("fire()");
    // Deleting the handler ends its run of failures too, which writes the one repeat that was
    // still pending.
    fireAfterFrames("Korvcore.delete_EventHandler(ticker.__ptr)");
    EXPECT_EQ(logText(),
        "LUA ERROR: the timer broke it\n"
        "LUA ERROR repeated 10 times: the timer broke it\n"
        "LUA ERROR repeated 11 times: the timer broke it\n"
        "LUA ERROR: the timer broke it\n"
        "LUA ERROR repeated once: the timer broke it\n");
}

TEST_F(LuaHost, FailingStoredFunctionIsLoggedAndReturnsFalse)
{
    startConsole(false);
    // This text compiles and fails only when run, so a stored function does exist and its execute
    // is what reports the error.
    storedfunc* failing = console->compile("local t = nil; return t.field");
    ASSERT_NE(failing, nullptr);
    EXPECT_FALSE(failing->execute());
    EXPECT_THAT(logText(), HasSubstr("LUA ERROR: [string \"local t = nil; return t.field\"]:1: attempt to index"));
    EXPECT_EQ(lua_gettop(L()), 0);
    delete failing;
}

TEST_F(LuaHost, FunctionFromTheStackIsKeptAndLeftOnTheStack)
{
    startConsole(false);
    run("function bump() bumped = (bumped or 0) + 1 end");
    lua_getglobal(L(), "bump");
    storedfunc* kept = console->funcFromStack(-1);
    EXPECT_EQ(lua_gettop(L()), 1);
    lua_pop(L(), 1);
    // With the global gone, the stored function is what still refers to bump, so the two runs
    // below show that it holds a reference of its own.
    run("bump = nil");
    EXPECT_TRUE(kept->execute());
    EXPECT_TRUE(kept->execute());
    EXPECT_EQ(global("bumped"), "2");
    delete kept;
}

TEST_F(LuaHost, StoredFunctionOutlivingItsHostDoesNothing)
{
    startConsole(false);
    storedfunc* orphan = console->compile("x = 1");
    // The stored function outlives the interpreter its key belongs to: execute must notice that
    // and return false. The test still owns the object and deletes it.
    delete console;
    console = nullptr;
    EXPECT_FALSE(orphan->execute());
    delete orphan;
}

TEST_F(LuaHost, DebugPrintLogsTextsAndUnprintableValues)
{
    startConsole(false);
    run("debugPrint('hello') debugPrint(12.5) debugPrint({}) debugPrint() debugPrint('after')");
    EXPECT_EQ(logText(), "hello\n12.5\n(Unprintable)\n(Unprintable)\nafter\n");
}

TEST_F(LuaHost, ProtectedCallHandsFailuresToCustomErrorWhateverItIs)
{
    startConsole(false);
    const struct {
        const char* handler;
        const char* seen;
    } cases[] = {
        {"function __customError(m) seen = m end", "[string \"error('boom')\"]:1: boom"},
        {"__customError = nil", "nil"},
        {"function __customError(m) error('handler fails too') end", "nil"},
        {"__customError = 5", "nil"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.handler);
        // Clears what the row before left, since the rows expecting "nil" would otherwise find the
        // first row's message.
        run("seen = nil");
        run(row.handler);
        ASSERT_EQ(luaL_loadstring(L(), "error('boom')"), 0);
        // A handler that is missing, fails itself or is no function changes neither the status,
        // still LUA_ERRRUN, nor the message on the stack.
        EXPECT_EQ(pcall(L(), 0, 0), LUA_ERRRUN);
        EXPECT_THAT(lua_message(L(), -1), HasSubstr("boom")) << "the message stays on the stack";
        lua_pop(L(), 1);
        EXPECT_EQ(lua_gettop(L()), 0);
        EXPECT_EQ(global("seen"), row.seen);
    }
    // The last row's __customError, the number 5, is still set here: a call that succeeds has no
    // use for it.
    ASSERT_EQ(luaL_loadstring(L(), "ran = true"), 0);
    EXPECT_EQ(pcall(L(), 0, 0), 0);
    EXPECT_EQ(global("ran"), "true");
}

TEST_F(LuaHost, SameCClassComparesThePointersHeldByUserdata)
{
    startConsole(false);
    void* engineObject = &core;
    for (const char* name : {"a", "b", "c"}) {
        // Each name gets a userdata of its own, so a and b are different values to the script and
        // equal only in the address they hold; c holds null.
        auto** box = static_cast<void**>(lua_newuserdata(L(), sizeof(void*)));
        *box = std::string(name) == "c" ? nullptr : engineObject;
        lua_setglobal(L(), name);
    }
    run("same, other = __are_same_c_class(a, b), __are_same_c_class(a, c)");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("other"), "false");
    run("ok1, e1 = pcall(__are_same_c_class, a, {})");
    EXPECT_THAT(global("e1"), HasSubstr("bad argument #2"));
    // newproxy() makes a userdata of size zero, and reading a pointer from it would go past its
    // end.
    run("ok2, e2 = pcall(__are_same_c_class, newproxy(), a)");
    EXPECT_EQ(global("ok2"), "false") << "a userdata without room for a pointer is refused";
    EXPECT_THAT(global("e2"), HasSubstr("bad argument #1"));
}

TEST_F(LuaHost, ClassNameNamesTheClassOfAHandleOrOfAScriptObjectsHandle)
{
    startConsole(false);
    // Asks in turn for a bare handle, a table holding one in __ptr, a table without one, a
    // userdata of no class and a number; the last three give nil.
    run("v = Korvcore.Vector3(1, 2, 3)\n"
        "names = __class_name(v) .. ',' .. __class_name({__ptr = Korvcore.Color(1, 1, 1, 1)}) .. ','"
        " .. tostring(__class_name({})) .. ',' .. tostring(__class_name(newproxy())) .. ',' .. "
        "tostring(__class_name(3))");
    EXPECT_EQ(global("names"), "Vector3,Color,nil,nil,nil");
}

TEST_F(LuaHost, InjectedGlobalsKeepTheirScriptTypes)
{
    startConsole(false);
    console->inject_global("title", "TANSEL");
    console->inject_global("scale", 1.35);
    console->inject_global("surface_width", 1920);
    console->inject_global("flag", true);
    run("kinds = type(title) .. type(scale) .. type(surface_width) .. type(flag)");
    EXPECT_EQ(global("kinds"), "stringnumbernumberboolean");
    EXPECT_EQ(global("title"), "TANSEL");
    EXPECT_EQ(global("scale"), "1.35");
    EXPECT_EQ(global("surface_width"), "1920");
}

// Code 4 takes the same answer as 0 and a negative number, so the names do not run on without a
// gap from 1 to 5.
TEST(ReadableError, NamesTheInterpretersStatusCodes)
{
    EXPECT_STREQ(readable_error(1), "LUA_YIELD");
    EXPECT_STREQ(readable_error(2), "LUA_ERRRUN");
    EXPECT_STREQ(readable_error(3), "LUA_ERRSYNTAX");
    EXPECT_STREQ(readable_error(4), "UNKNOWN");
    EXPECT_STREQ(readable_error(5), "LUA_ERRERR");
    EXPECT_STREQ(readable_error(0), "UNKNOWN");
    EXPECT_STREQ(readable_error(-7), "UNKNOWN");
}

} // namespace
