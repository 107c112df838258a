// Scripts that fail with a number while a finalizer that raises is pending, in the real program:
// the engine reads the failure without running the collector, and the finalizer's error, wherever
// it comes, is the script's or is reported; the game runs on.
#include "RaisingFinalizer.h"
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

// A square under (100, 100) whose click listener fails with a number; a click is sent to it
// through the input's dispatcher under the script's pcall on frame 3. On frame 4 the script
// deletes a handler it then lets go of; once the engine deleted it, its object can go too.
const char* const kClickedSquare = R"lua(
local screen = Screen()
local square = ScreenShape(1, 60, 60)
square:setPosition(100, 100)
square.processInputEvents = true
screen:addChild(square)
local failing = {}
function failing:handleEvent()
	armRaisingFinalizer()
	error(42, 0)
end
failing.handler = EventHandler(failing)
square:addEventListener(failing.handler, EVENT.MOUSEDOWN)
kept = {screen = screen, square = square, failing = failing}
deleted = {}
deleted.handler = EventHandler(deleted)
objects = setmetatable({deleted}, {__mode = 'v'})

function click()
	local input = project_bridge():coreServices():getCore():getInput()
	local event = Korvcore.InputEvent()
	Korvcore.InputEvent_set_mousePosition(event, Korvcore.Vector2(100, 100))
	-- The finalizer's error, if it comes before the dispatch returns, is the pcall's.
	pcall(Korvcore.EventDispatcher_dispatchEvent, input.__ptr, event, EVENT.MOUSEDOWN)
	pcall(collectgarbage, 'collect')
	debugPrint('The click was sent')
end
)lua";

const char* const kClickingUpdate = R"lua(
frame = (frame or 0) + 1
if frame == 3 then click() end
if frame == 4 then
	Korvid.delete(deleted.handler)
	deleted = nil
end
if frame == 10 then
	collectgarbage('collect')
	collectgarbage('collect')
	debugPrint(objects[1] and 'The deleted handler holds its object' or 'The deleted handler let go of its object')
end
)lua";

void expectNoCrash(TanselSession& session)
{
    EXPECT_EQ(session.quitThroughConsole(), 0) << session.output();
    EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
    EXPECT_EQ(session.output().find("runtime error"), std::string::npos) << session.output();
}

TEST(RaisingFinalizerGame, AListenerFailingWithANumberUnderTheScriptsPcallLeavesTheGameGoingOn)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("g",
        {{"onLoad.lua", std::string(KorvTest::armingRaisingFinalizer) + kClickedSquare},
            {"onUpdate.lua", kClickingUpdate}});
    session.start();
    ASSERT_TRUE(session.waitForLog("The click was sent")) << session.output() << session.log();
    EXPECT_NE(session.log().find("LUA ERROR: 42\n"), std::string::npos) << session.log();
    ASSERT_TRUE(session.waitForLog("The deleted handler ")) << session.output() << session.log();
    EXPECT_NE(session.log().find("The deleted handler let go of its object\n"), std::string::npos)
        << "a deletion after the click waits for no exit\n"
        << session.log();
    expectNoCrash(session);
}

TEST(RaisingFinalizerGame, ARoomScriptFailingWithANumberOnItsFirstFrameLeavesTheGameGoingOn)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("g",
        {{"onLoad.lua", KorvTest::armingRaisingFinalizer},
            {"onUpdate.lua",
                "frame = (frame or 0) + 1\n"
                "if frame == 1 then armRaisingFinalizer() error(42, 0) end\n"
                "if frame == 20 then debugPrint('The game runs on') end\n"}});
    session.start();
    EXPECT_TRUE(session.waitForLog("The game runs on")) << session.output() << session.log();
    EXPECT_NE(session.log().find("LUA ERROR: 42\n"), std::string::npos) << session.log();
    expectNoCrash(session);
}

} // namespace
