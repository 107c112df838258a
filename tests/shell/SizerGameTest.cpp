// Sizers as a game lays out panels with them: one widget given both panes of each sizer of a long
// chain, and a panel given to a second sizer. Each sizer lays a widget out once, so the room
// loads however long the chain, and a panel is the pane of the sizer it was given to last.
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

// Forty sizers, each given the next as its left and then its right pane, and the panel at the
// bottom likewise: every right pane is 11 in from its sizer's left edge and 11 narrower.
const char* const kOnLoad = R"(local screen = project_bridge():room_screen()
local top = UIHSizer(600, 300, 10, true)
screen:addChild(top)
local level = top
for _ = 1, 40 do
	local inner = UIHSizer(600, 300, 10, true)
	level:addLeftChild(inner)
	level:addRightChild(inner)
	level = inner
end
local panel = UIElement()
level:addLeftChild(panel)
level:addRightChild(panel)
top:Resize(800, 300)
debugPrint("The chain's panel is " .. panel:getWidth() .. " wide at " .. panel:getPosition().x)

local first, second = UIVSizer(200, 200, 50, true), UIVSizer(300, 100, 30, true)
screen:addChild(first)
screen:addChild(second)
local shared = UIElement()
first:addTopChild(shared)
second:addBottomChild(shared)
first:Resize(200, 400)
debugPrint("The shared panel is " .. shared:getWidth() .. " x " .. shared:getHeight() .. " at " .. shared:getPosition().y)
)";

TEST(SizerGame, AWidgetGivenBothPanesOfEverySizerOfALongChainIsLaidOutOnceAndAMovedPanelStaysMoved)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("sizers", {{"screen", "Screen"}, {"onLoad.lua", kOnLoad}});
    session.start();
    ASSERT_TRUE(session.waitForLog("The shared panel is")) << session.output() << session.log();
    const std::string log = session.log();
    EXPECT_NE(log.find("The chain's panel is 349 wide at 11\n"), std::string::npos) << log;
    EXPECT_NE(log.find("The shared panel is 300 x 69 at 31\n"), std::string::npos)
        << "the bottom pane of the sizer it went to last\n"
        << log;
    session.expectCleanQuit();
}

} // namespace
