// A game's own modules in the real program: a module that fails to load says why each time it
// is required, and loads once its file is mended and the room reloaded with F4.
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::occurrences;
using KorvTest::TanselSession;

// The room requires mod/fixme.lua and logs what the module answers.
const char* const kRequiringRoom = "local fixme = require('fixme')\ndebugPrint('fixme answers ' .. fixme.answer())\n";
const char* const kMended = "local fixme = {}\nfunction fixme.answer() return 42 end\nreturn fixme\n";

struct Failure {
    const char* module;
    // The whole log line the failure writes.
    const char* logged;
};

class FailingModule : public testing::TestWithParam<Failure> {};

TEST_P(FailingModule, SaysWhyAtEveryReloadAndLoadsOnceMended)
{
    TanselSession session(TanselSession::debugMode());
    session.folder().write("mod/fixme.lua", GetParam().module);
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kRequiringRoom}});
    session.start();
    // The log keeps the line of the first load, so the wait after F4 asks for a second occurrence;
    // without the count it would be met at once by the old line.
    ASSERT_TRUE(session.waitForLog(GetParam().logged)) << session.output() << session.log();
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog(GetParam().logged, 2)) << session.log();

    // The file changes while the program runs, so the next F4 has to read it from disk again. A
    // kept failure or a kept copy of the old text would never give the answer.
    session.folder().write("mod/fixme.lua", kMended);
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("fixme answers 42")) << session.log();
    const std::string log = session.log();
    // Two errors are due, one from the start and one from the first F4; a third would come from
    // the mended module. The stock Lua 5.1 require leaves a mark behind a failed load and answers
    // the next call with "loop or previous error", which would hide the real reason, so that text
    // must be absent.
    EXPECT_EQ(occurrences(log, "LUA ERROR"), 2) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("loop or previous error"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(GameModules, FailingModule,
    testing::Values(
        Failure{"local fixme = {}\n\nfixme x\nreturn fixme\n",
            "LUA ERROR: error loading module 'fixme' from file 'fixme.lua':\n\tfixme.lua:3: '=' expected near 'x'\n"},
        Failure{"local fixme = {}\nerror('fixme is not finished')\nreturn fixme\n",
            "LUA ERROR: fixme.lua:2: fixme is not finished\n"}),
    [](const testing::TestParamInfo<Failure>& info) {
        // Any index but 0 gets the second name, so a third value needs a name of its own here:
        // test names within a suite must differ.
        return info.index == 0 ? std::string("DoesNotCompile") : std::string("RaisesAsItRuns");
    });

// Each probe's result is logged as "<probe>: <result>", in this order.
const char* const kProbes = R"lua(local function probe(name, module)
	local loaded, result = pcall(function()
		local result = require(module)
		return result
	end)
	debugPrint(name .. ": " .. tostring(result))
end
probe("raises", "raises")
probe("raises again", "raises")
probe("requires itself", "selfish")
probe("requires itself again", "selfish")
probe("returns nothing", "quiet")
probe("sets package.loaded", "sets")
probe("is loaded once", "counted")
probe("is loaded once, again", "counted")
probe("is missing", "nowhere")
debugPrint("raises in a coroutine: " .. tostring(select(2, coroutine.resume(coroutine.create(function()
	return require("raises")
end)))))
probe("raises after the coroutine", "raises")
probe("resumes a coroutine that requires it", "resumer")
debugPrint("the coroutine met: " .. tostring(resumed_error))
debugPrint("probes done")
)lua";

TEST(GameModules, RequireKeepsTheInterpretersRulesAndTriesAFailedModuleAgain)
{
    TanselSession session(TanselSession::debugMode());
    // counted.lua raises a global at each run, so a second run would answer "loaded 2 times".
    // resumer.lua requires itself from a coroutine while it is still loading, keeps the error in
    // the global resumed_error for the room to print, and then finishes normally with 'done'.
    session.writeMod({
        {"raises.lua", "error('not yet')\n"},
        {"selfish.lua", "require('selfish')\n"},
        {"quiet.lua", "local answer = 42\n"},
        {"sets.lua", "package.loaded.sets = 'set by the module'\n"},
        {"counted.lua", "counted = (counted or 0) + 1\nreturn 'loaded ' .. counted .. ' times'\n"},
        {"resumer.lua",
            "local co = coroutine.create(function() return require('resumer') end)\n"
            "resumed_error = select(2, coroutine.resume(co))\nreturn 'done'\n"},
    });
    session.writeRoom("g", {{"onLoad.lua", kProbes}});
    session.start();
    ASSERT_TRUE(session.waitForLog("probes done")) << session.output() << session.log();
    // The positions tell where an error arose. The repeated self-require must again name
    // selfish.lua:1, which shows that the file ran anew and met the loop inside; a mark left from
    // the first try would be reported at the room's own require, media/g/onLoad.lua:3. A module
    // that returns nothing yields true, unless it has set package.loaded itself. The missing
    // module comes last here because the stock message goes on with the places searched, so the
    // coroutine lines are looked for separately.
    EXPECT_NE(session.log().find("raises: raises.lua:1: not yet\n"
                                 "raises again: raises.lua:1: not yet\n"
                                 "requires itself: selfish.lua:1: loop or previous error loading module 'selfish'\n"
                                 "requires itself again: selfish.lua:1: loop or previous error loading module "
                                 "'selfish'\n"
                                 "returns nothing: true\n"
                                 "sets package.loaded: set by the module\n"
                                 "is loaded once: loaded 1 times\n"
                                 "is loaded once, again: loaded 1 times\n"
                                 "is missing: media/g/onLoad.lua:3: module 'nowhere' not found:\n"),
        std::string::npos)
        << session.log();
    // A coroutine's failed load leaves nothing in the way; one that resumes a coroutine requiring
    // the module it loads meets the loop.
    EXPECT_NE(session.log().find("raises in a coroutine: raises.lua:1: not yet\n"
                                 "raises after the coroutine: raises.lua:1: not yet\n"
                                 "resumes a coroutine that requires it: done\n"
                                 "the coroutine met: resumer.lua:1: loop or previous error loading module "
                                 "'resumer'\n"),
        std::string::npos)
        << session.log();
}

// Every module and class list the engine loads at start, held by the game too.
const char* const kLibraryModules[] = {"class", "Korvid", "KorvcoreClasses", "ProjectClasses", "Physics2DClasses",
    "UIClasses", "defaults", "project_util"};
// Used as media/<name>.txt in the game, each holding the one word "listed", which is also the name
// of a module that raises an error when run.
const char* const kClassLists[] = {"project_classes", "physics2d_classes", "UI_classes"};

// The room's start: the library at work (a class, a label, a timer's handler).
const char* const kLibraryRoom = R"lua(debugPrint("game files run before the room: " .. tostring(game_files))
local Door = class()
function Door:init(width) self.width = width end
local label = ScreenLabel("x", 12)
local ears = {}
function ears:handleEvent()
	if not heard then
		heard = true
		debugPrint("the timer was heard")
	end
end
local timer = Timer(true, 10)
timer:addEventListener(EventHandler(ears), EVENT.TRIGGER)
keep = {timer, ears, label}
debugPrint("a door " .. Door(3).width .. " wide, a " .. Korvid.classOf(label))
)lua";

// The game supplies files under the engine's own names. The engine has to start and work from its
// own modules, while require in the room has to give the game's.
TEST(GameModules, TheGamesFilesOfTheLibrarysNamesAreTheGamesOwnModules)
{
    TanselSession session(TanselSession::debugMode());
    TanselSession::Files files = {{"listed.lua", "error('the game listed me')\n"}};
    // Each file appends its name to the global game_files when it runs and returns a string naming
    // itself. For "class" that is 'class ' added to game_files and "the game's class" returned.
    // The room prints game_files first, so nil there means that none of these files ran during the
    // start.
    for (const char* module : kLibraryModules)
        files.emplace_back(std::string(module) + ".lua",
            std::string("game_files = (game_files or '') .. '") + module + " '\nreturn \"the game's " + module
                + "\"\n");
    for (const char* list : kClassLists)
        files.emplace_back(std::string("media/") + list + ".txt", "listed\n");
    session.writeMod(files);
    std::string room = kLibraryRoom;
    // The requires go after the library code, so the class, label and timer are already made when
    // the game's modules of the same names load.
    for (const char* module : kLibraryModules)
        room += std::string("debugPrint('") + module + " gives ' .. require('" + module + "'))\n";
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", room}});
    session.start();
    ASSERT_TRUE(session.waitForLog("the timer was heard")) << session.output() << session.log();
    const std::string log = session.log();
    EXPECT_NE(log.find("game files run before the room: nil\na door 3 wide, a ScreenLabel\n"), std::string::npos)
        << log;
    for (const char* module : kLibraryModules)
        EXPECT_NE(log.find(std::string(module) + " gives the game's " + module + "\n"), std::string::npos) << log;
    // Also covers listed.lua: had the game's class lists been followed to that module, its error
    // would stand here.
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

// A module's error as a message handler of the script's own meets it, with the stock interpreter's
// require: raised through the module's frames, which the handler still sees. The module files are
// mod/<name>.lua; `seen` is what the handler gave, as the stock interpreter gives it for ./<name>.lua.
struct HandledError {
    // Holds several files when one module requires another, as outer.lua does with inner.lua.
    TanselSession::Files modules;
    const char* required;
    // Lua source pasted in as the second argument of xpcall, so it may be a name or a whole
    // function expression. It has to give a string, since the room concatenates the result.
    const char* handler;
    // Compared as a beginning only: whatever the handler gives after this text, such as the room's
    // own frames in a traceback, is left open.
    const char* seen;
};

const HandledError kHandledErrors[] = {
    {{{"m.lua", "local m = {}\nerror('boom')\nreturn m\n"}}, "m", "debug.traceback",
        "m.lua:2: boom\nstack traceback:\n\t[C]: in function 'error'\n\tm.lua:2: in main chunk\n"
        "\t[C]: in function 'require'\n"},
    {{{"n.lua", "local n = {}\nfunction n.f() error('deep') end\nn.f()\nreturn n\n"}}, "n", "debug.traceback",
        "n.lua:2: deep\nstack traceback:\n\t[C]: in function 'error'\n\tn.lua:2: in function 'f'\n"
        "\tn.lua:3: in main chunk\n\t[C]: in function 'require'\n"},
    {{{"outer.lua", "local inner = require('inner')\nreturn {inner = inner}\n"},
         {"inner.lua", "local function check(x)\n\tif not x then error('inner failed', 2) end\nend\ncheck(false)\n"}},
        "outer", "debug.traceback",
        "inner.lua:4: inner failed\nstack traceback:\n\t[C]: in function 'error'\n\tinner.lua:2: in function "
        "'check'\n\tinner.lua:4: in main chunk\n\t[C]: in function 'require'\n\touter.lua:1: in main chunk\n"
        "\t[C]: in function 'require'\n"},
    {{{"c.lua", "local c = {}\nc x\nreturn c\n"}}, "c", "debug.traceback",
        "error loading module 'c' from file 'c.lua':\n\tc.lua:2: '=' expected near 'x'\nstack traceback:\n"
        "\t[C]: ?\n\t[C]: in function 'require'\n"},
    {{{"API/a.lua", "return {\n"}}, "a", "debug.traceback",
        "error loading module 'a' from file 'API/a.lua':\n\tAPI/a.lua:2: unexpected symbol near '<eof>'\n"},
    {{{"t.lua", "error({code = 7})\n"}}, "t",
        "function(e) return type(e) .. ' ' .. e.code .. ' ' .. debug.getinfo(2, 'S').short_src end", "table 7 [C]"},
    {{{"w.lua", "local w = {}\nerror('where')\n"}}, "w",
        "function(e) local at = debug.getinfo(3, 'Sl') return at.short_src .. ':' .. at.currentline .. ' ' .. at.what "
        "end",
        "w.lua:2 main"},
};

TEST(GameModules, AModulesErrorReachesTheMessageHandlerThroughTheModulesFrames)
{
    TanselSession session(TanselSession::debugMode());
    std::string room;
    // All cases share one mod folder and one session, so their module names must differ. xpcall
    // catches each error, which lets the room go on to the next case, and select(2, ...) skips its
    // false status to leave what the handler returned.
    for (const HandledError& error : kHandledErrors) {
        session.writeMod(error.modules);
        room += std::string("debugPrint('seen: ' .. select(2, xpcall(function() return require('") + error.required
            + "') end, " + error.handler + ")))\n";
    }
    session.writeRoom("g", {{"onLoad.lua", room + "debugPrint('handlers done')\n"}});
    session.start();
    ASSERT_TRUE(session.waitForLog("handlers done")) << session.output() << session.log();
    const std::string log = session.log();
    for (const HandledError& error : kHandledErrors)
        EXPECT_NE(log.find(std::string("seen: ") + error.seen), std::string::npos) << error.seen << "\n" << log;
}

} // namespace
