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

} // namespace
