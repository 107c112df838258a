// Scripts that fail with a number while a finalizer that raises is pending, in the real program:
// the engine reads the failure without running the collector, and the finalizer's error, wherever
// it comes, is the script's or is reported; the game runs on.
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

// armRaisingFinalizer() leaves two finalizers pending: the collector's next step runs a harmless
// one, the step after it one that raises "a finalizer raised". Each step runs one finalizer, and
// the collector is behind, so that every point that may collect takes a step: the first after the
// arming is where a failing call's message handler returns, the second where the engine goes on
// with the failure.
const char* const kArming = R"lua(
function armRaisingFinalizer()
	collectgarbage('collect')
	collectgarbage('setstepmul', 10)
	local marked = false
	local function finalized(action)
		local proxy = newproxy(true)
		getmetatable(proxy).__gc = action
	end
	finalized(function()
		collectgarbage('setstepmul', 200)
		error('a finalizer raised', 0)
	end)
	finalized(function() end)
	finalized(function() error('the collector is behind', 0) end)
	finalized(function() marked = true end)
	-- Finalizers run newest first, one a step: the newest marks the finalizing phase.
	repeat collectgarbage('step', 0) until marked
	-- A step of 2 kB that the next finalizer ends leaves the collector 2 kB behind.
	pcall(collectgarbage, 'step', 2)
	collectgarbage('restart')
end
)lua";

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
    session.writeRoom("g", {{"onLoad.lua", std::string(kArming) + kClickedSquare}, {"onUpdate.lua", kClickingUpdate}});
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
        {{"onLoad.lua", kArming},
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
