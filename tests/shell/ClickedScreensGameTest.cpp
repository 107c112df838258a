// Screens a game's script makes and deletes while the screens hear a click, in the real program.
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

// Screens a, b and c, each with a square under the mouse at (100, 100); a's square, on the
// first press, deletes screen c and makes screen d with a square of its own.
const char* const kScreens = R"lua(clicks = 0
screens = {}
local function listening(name)
	local screen = Screen()
	local square = ScreenShape(1, 60, 60)
	square:setPosition(100, 100)
	square.processInputEvents = true
	screen:addChild(square)
	local listener = {}
	function listener:handleEvent()
		if name == "a" then clicks = clicks + 1 end
		debugPrint(name .. " heard click " .. clicks)
		if name == "a" and clicks == 1 then
			Korvid.delete(screens.c.screen)
			screens.d = listening("d")
		end
	end
	listener.handler = EventHandler(listener)
	square:addEventListener(listener.handler, EVENT.MOUSEDOWN)
	return {screen = screen, square = square, listener = listener}
end
for _, name in ipairs({"a", "b", "c"}) do
	screens[name] = listening(name)
end
debugPrint("Screens ready")
)lua";

TEST(ClickedScreensGame, AScreenMadeDuringAClickHearsTheNextClickOnly)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("clicked", {{"onLoad.lua", kScreens}});
    session.start();
    ASSERT_TRUE(session.waitForLog("Screens ready")) << session.output() << session.log();
    session.click(100, 100);
    ASSERT_TRUE(session.waitForLog("b heard click 1")) << session.log();
    session.click(100, 100);
    ASSERT_TRUE(session.waitForLog("d heard click 2")) << session.log();
    const std::string log = session.log();
    EXPECT_NE(log.find("a heard click 1"), std::string::npos) << log;
    EXPECT_NE(log.find("b heard click 2"), std::string::npos) << log;
    EXPECT_EQ(log.find("d heard click 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("c heard"), std::string::npos) << log;
    session.expectCleanQuit();
}

} // namespace
