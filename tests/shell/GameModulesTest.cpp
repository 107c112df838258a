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
    ASSERT_TRUE(session.waitForLog(GetParam().logged)) << session.output() << session.log();
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog(GetParam().logged, 2)) << session.log();

    session.folder().write("mod/fixme.lua", kMended);
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("fixme answers 42")) << session.log();
    const std::string log = session.log();
    EXPECT_EQ(occurrences(log, "LUA ERROR"), 2) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("loop or previous error"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(GameModules, FailingModule,
    testing::Values(Failure{"local fixme = {}\n\nfixme x\nreturn fixme\n",
                        "LUA ERROR: error loading module 'fixme':\n\tfixme.lua:3: '=' expected near 'x'\n"},
        Failure{"local fixme = {}\nerror('fixme is not finished')\nreturn fixme\n",
            "LUA ERROR: fixme.lua:2: fixme is not finished\n"}),
    [](const testing::TestParamInfo<Failure>& info) {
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
debugPrint("probes done")
)lua";

TEST(GameModules, RequireKeepsTheInterpretersRulesAndTriesAFailedModuleAgain)
{
    TanselSession session(TanselSession::debugMode());
    session.writeMod({
        {"raises.lua", "error('not yet')\n"},
        {"selfish.lua", "require('selfish')\n"},
        {"quiet.lua", "local answer = 42\n"},
        {"sets.lua", "package.loaded.sets = 'set by the module'\n"},
        {"counted.lua", "counted = (counted or 0) + 1\nreturn 'loaded ' .. counted .. ' times'\n"},
    });
    session.writeRoom("g", {{"onLoad.lua", kProbes}});
    session.start();
    ASSERT_TRUE(session.waitForLog("probes done")) << session.output() << session.log();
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
}

// Every module and class list the engine loads at start, held by the game too.
const char* const kLibraryModules[] = {"class", "Korvid", "KorvcoreClasses", "ProjectClasses", "Physics2DClasses",
    "UIClasses", "defaults", "project_util"};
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

TEST(GameModules, TheGamesFilesOfTheLibrarysNamesAreTheGamesOwnModules)
{
    TanselSession session(TanselSession::debugMode());
    TanselSession::Files files = {{"listed.lua", "error('the game listed me')\n"}};
    for (const char* module : kLibraryModules)
        files.emplace_back(std::string(module) + ".lua",
            std::string("game_files = (game_files or '') .. '") + module + " '\nreturn \"the game's " + module
                + "\"\n");
    for (const char* list : kClassLists)
        files.emplace_back(std::string("media/") + list + ".txt", "listed\n");
    session.writeMod(files);
    std::string room = kLibraryRoom;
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
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

} // namespace
