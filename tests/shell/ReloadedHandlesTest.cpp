// The debug workflow in the real program: a room script keeps its objects in globals, F4 and
// rebirth reload the room (deleting its screen and all on it), and the console then uses and
// drops what the globals still hold.
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

// The first load keeps a window, the second a sprite, each on the room's screen.
const char* const kOnLoad = R"lua(
loads = (loads or 0) + 1
local screen = Korvid.as(project_bridge():room_screen(), "Screen")
if loads == 1 then
	W = UIWindow("extra", 200, 100)
	screen:addChild(W)
elseif loads == 2 then
	S = ScreenSprite("media/keep/ball.xml")
	screen:addChild(S)
end
debugPrint("Room loaded " .. loads)
)lua";

const char* const kSprite = R"(<sprite>
	<image fileName="default/default.png" frameWidth="32" frameHeight="32"/>
	<animations><animation name="spin" frames="0,1" speed="0.1"/></animations>
</sprite>)";

TEST(ReloadedHandles, ObjectsKeptAcrossF4AndRebirthRaiseTheNullHandleErrorAndCollectNothing)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("keep", {{"screen", "Screen"}, {"onLoad.lua", kOnLoad}, {"ball.xml", kSprite}});
    session.start();
    ASSERT_TRUE(session.waitForLog("Room loaded 1")) << session.output() << session.log();

    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("Room loaded 2")) << session.output() << session.log();
    // Tab shows the console, which stays up for the lines that follow. The log also echoes each
    // line typed, so a result is awaited whole at the start of a line.
    session.pressKey(XK_Tab);
    const auto submit = [&](const std::string& line) {
        session.type(line);
        session.pressKey(XK_Return);
    };
    submit("debugPrint('window: ' .. select(2, pcall(UI.UIElement_Resize, W.__ptr, 10, 10)))");
    EXPECT_TRUE(session.waitForLog("\nwindow: bad argument #1 to '?' (UIElement expected, got null handle)"))
        << session.log();
    submit("W = nil; collectgarbage('collect'); debugPrint('window collected')");
    ASSERT_TRUE(session.waitForLog("window collected")) << session.output() << session.log();

    submit("project_bridge():rebirth()");
    ASSERT_TRUE(session.waitForLog("Room loaded 3")) << session.output() << session.log();
    submit(
        "debugPrint('sprite: ' .. select(2, pcall(Korvcore.ScreenSprite_playAnimation, S.__ptr, 'spin', 0, false)))");
    EXPECT_TRUE(session.waitForLog("\nsprite: bad argument #1 to '?' (ScreenSprite expected, got null handle)"))
        << session.log();
    submit("S = nil; collectgarbage('collect'); debugPrint('sprite collected')");
    ASSERT_TRUE(session.waitForLog("sprite collected")) << session.output() << session.log();
    session.pressKey(XK_F4);
    EXPECT_TRUE(session.waitForLog("Room loaded 4")) << session.output() << session.log();
}

} // namespace
