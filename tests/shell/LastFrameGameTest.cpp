// What a game's handlers delete in the program's last frame, in the real program: a close of the
// window ends it with status 0, everything freed (the sanitizer build's leak check says nothing).
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

// Every frame makes 20 timers that trigger at the next frame; each one's handler deletes its
// timer, itself and a shape of the room's screen. Whenever the close comes, the frame before
// it deleted 20 of each while the engine delivered the timers' events.
const char* const kEndingTimers = R"lua(screen = project_bridge():room_screen()
pending = {}
ended = 0
function startTimers()
	for i = 1, 20 do
		local ending = {shape = ScreenShape(1, 4, 4), timer = Timer(true, 1)}
		screen:addChild(ending.shape)
		function ending:handleEvent()
			Korvid.delete(self.timer)
			Korvid.delete(self.handler)
			Korvid.delete(self.shape)
			pending[self] = nil
			ended = ended + 1
			if ended == 200 then debugPrint("ended 200") end
		end
		ending.handler = EventHandler(ending)
		ending.timer:addEventListener(ending.handler, 0)
		pending[ending] = true
	end
end
)lua";

TEST(LastFrameGame, WhatHandlersDeletedInTheLastFrameIsFreedWhenTheWindowCloses)
{
    TanselSession session({});
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kEndingTimers}, {"onUpdate.lua", "startTimers()\n"}});
    session.start();
    ASSERT_TRUE(session.waitForLog("ended 200")) << session.output() << session.log();
    EXPECT_EQ(session.closeWindow(), 0) << session.output();
    EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
    EXPECT_EQ(session.log().find("LUA ERROR"), std::string::npos) << session.log();
}

} // namespace
