// Rooms whose scripts delete what the room holds, in the real program: the room's own screen
// and scene, a handler or button that restarts the room while its onClose deletes it, and a
// light that two holders of the room's scene list. Each room reloads with F4 and the program
// ends cleanly.
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

// A session in debug mode on the room folder media/room, whose files are given.
class RoomLife : public testing::Test {
protected:
    RoomLife()
        : session(TanselSession::debugMode())
    {
        session.folder().write("mod/media/init.txt", "media/room\n");
    }

    void write(const std::string& name, const std::string& text)
    {
        session.folder().write("mod/media/room/" + name, text);
    }

    // Quits through the console and expects a clean end without script errors.
    void quitCleanly() { session.expectCleanQuit(); }

    TanselSession session;
};

TEST_F(RoomLife, TheRoomsScreenAndSceneDeletedByItsScriptAreNotDeletedAgainAtReloadOrQuit)
{
    write("screen", "Screen");
    write("scene", "Scene");
    write("onLoad.lua", R"lua(
loads = (loads or 0) + 1
local bridge = project_bridge()
bridge:room_screen():addChild(ScreenShape(1, 20, 20))
bridge:room_scene():addEntity(ScenePrimitive(0, 1, 1, 1))
Korvid.delete(bridge:room_screen())
Korvid.delete(bridge:room_scene())
debugPrint("Room loaded " .. loads .. ", screen " .. tostring(bridge:room_screen()) .. ", scene "
	.. tostring(bridge:room_scene()))
)lua");
    session.start();
    ASSERT_TRUE(session.waitForLog("Room loaded 1, screen nil, scene nil")) << session.output() << session.log();
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("Room loaded 2, screen nil, scene nil")) << session.output() << session.log();
    quitCleanly();
}

TEST_F(RoomLife, AKeyHandlerAndAButtonRestartTheRoomWhileOnCloseDeletesThem)
{
    write("screen", "Screen");
    write("onLoad.lua", R"lua(
loads = (loads or 0) + 1
local bridge = project_bridge()
local keys = {}
function keys:handleEvent(event)
	if event:keyCode() == KEY.SPACE then
		bridge:rebirth()
	end
end
room = {keys = EventHandler(keys)}
bridge:coreServices():getCore():getInput():addEventListener(room.keys, EVENT.KEYDOWN)
room.button = UIButton("Restart", 100)
room.button:setPosition(100, 100)
bridge:room_screen():addChild(room.button)
local restart = {}
function restart:handleEvent()
	bridge:rebirth()
end
room.restart = EventHandler(restart)
room.button:addEventListener(room.restart, EVENT.UI_CLICK)
debugPrint("Room loaded " .. loads)
)lua");
    write("onClose.lua", R"lua(
for _, made in ipairs({room.keys, room.restart, room.button}) do
	Korvid.delete(made)
end
debugPrint("Room closed")
)lua");
    session.start();
    ASSERT_TRUE(session.waitForLog("Room loaded 1")) << session.output() << session.log();
    session.pressKey(XK_space);
    ASSERT_TRUE(session.waitForLog("Room loaded 2")) << session.output() << session.log();
    session.click(150, 112);
    ASSERT_TRUE(session.waitForLog("Room loaded 3")) << session.output() << session.log();
    session.pressKey(XK_space);
    ASSERT_TRUE(session.waitForLog("Room loaded 4")) << session.output() << session.log();
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("Room loaded 5")) << session.output() << session.log();
    EXPECT_EQ(session.log().find("Room loaded 6"), std::string::npos) << "one restart per key or click";
    quitCleanly();
}

TEST_F(RoomLife, ALightListedByTheRoomsSceneAndBySphereGoesOnceAtReloadAfterTheCollectorCame)
{
    write("scene", "Scene");
    write("onLoad.lua", R"lua(
loads = (loads or 0) + 1
local s = project_bridge():room_scene()
local sphere = ScenePrimitive(2, 1, 16, 16)
s:addEntity(sphere)
local light = SceneLight(0, s, 1, 1, 0, 0)
sphere:addChild(light)
s:addLight(light)
debugPrint("Room loaded " .. loads .. " with " .. s:getNumEntities() .. " entities")
)lua");
    write("onUpdate.lua", "collectgarbage()\n");
    session.start();
    ASSERT_TRUE(session.waitForLog("Room loaded 1 with 2 entities")) << session.output() << session.log();
    for (int reload = 2; reload <= 3; ++reload) {
        session.pressKey(XK_F4);
        ASSERT_TRUE(session.waitForLog("Room loaded " + std::to_string(reload) + " with 2 entities"))
            << session.output() << session.log();
    }
    quitCleanly();
}

} // namespace
