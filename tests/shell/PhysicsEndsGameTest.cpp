// A room whose script uses physics screens as a game maker would, in the real program: what
// ends (an entry, an entity, a screen the script let go of, also from inside the screen's own
// contact event) is never reached again, and a screen the script let go of is no longer drawn.
#include "KorvImage.h"
#include "PixelCount.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using KorvTest::occurrences;
using KorvTest::pixelsOfColour;
using KorvTest::TanselSession;

// Each doubtful access runs inside pcall, so a Lua error becomes a log line that starts with the
// case's name and false, and the script goes on to the next case. The do blocks end the scope of
// their locals, so the collectgarbage() after them finds nothing in the script that still holds
// the screen or entity. Kept, Falling and Watcher are globals because they must outlive this
// function. The count in loads carries over a reload, which lets the test tell the messages of the
// second load from those of the first.
const char* const kOnLoad = R"lua(
loads = (loads or 0) + 1
frames = 0
local function report(what, ok, result)
	debugPrint(what .. ': ' .. tostring(ok) .. ' ' .. tostring(result))
end

-- The entry of an entity the screen no longer tracks.
local ps = PhysicsScreen(10, 60)
local s = ScreenShape(1, 10, 10)
local pe = ps:addPhysicsChild(s, 1, false)
ps:removePhysicsChild(s)
report('entry after removal', pcall(function() pe:applyTorque(1) end))
Korvid.delete(s)

-- A tracked entity whose listeners the script took away before deleting it.
local bare = Physics2D.PhysicsScreen(10, 60)
local e = ScreenEntity(); e:setWidth(10); e:setHeight(10)
bare:addPhysicsChild(e, 1, false)
e:removeAllHandlers(); Korvid.delete(e); bare:Update()
report('entity after its end', pcall(function() return bare:getEntityAtPosition(0, 0) end))

-- An entity the script let go of, which the screen then removes.
local held = PhysicsScreen(10, 60)
do
	local dropped = ScreenEntity(); dropped:setWidth(10); dropped:setHeight(10); dropped:setPosition(50, 50)
	held:addPhysicsChild(dropped, 1, true)
end
collectgarbage()
local found = held:getEntityAtPosition(50, 50)
held:removePhysicsChild(found)
report('dropped entity after removal', pcall(function() return found:getWidth() end))

-- A screen let go of at once, with a magenta patch, beside one kept with a green mark.
do
	local gone = PhysicsScreen(10, 60)
	gone.rootEntity.ownsChildren = true
	local patch = ScreenShape(1, 200, 200); patch:setColor(1, 0, 1, 1); patch:setPosition(160, 200)
	gone:addChild(patch)
end
collectgarbage()
Kept = PhysicsScreen(10, 60)
Kept.rootEntity.ownsChildren = true
local mark = ScreenShape(1, 100, 100); mark:setColor(0, 1, 0, 1); mark:setPosition(480, 200)
Kept:addChild(mark)

-- A screen let go of by a listener of its own contact event, while it steps.
Falling = PhysicsScreen(10, 60)
Falling.rootEntity.ownsChildren = true
local floor = ScreenShape(1, 400, 20); floor:setPosition(320, 390)
Falling:addPhysicsChild(floor, 1, true)
local crate = ScreenShape(1, 20, 20); crate:setPosition(320, 340)
Falling:addPhysicsChild(crate, 1, false)
local watcher = {}
function watcher:handleEvent(event)
	Falling = nil
	collectgarbage()
	debugPrint('A screen let go of in its contact event ' .. loads)
end
Watcher = EventHandler(watcher)
Falling:addEventListener(Watcher, 2048)
debugPrint('Physics room loaded ' .. loads)
)lua";

// The comparison is an equality, so the message comes once per load. Ninety frames leave time for
// the crate to fall on the floor and for a wrongly surviving screen to report more contacts.
const char* const kOnUpdate = R"lua(
frames = frames + 1
if frames == 90 then debugPrint('Physics room running ' .. loads) end
)lua";

TEST(PhysicsEndsGame, WhatEndsIsNeverReachedAgainAndScreensLetGoOfAreNoLongerDrawn)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("phys", {{"screen", "Screen"}, {"onLoad.lua", kOnLoad}, {"onUpdate.lua", kOnUpdate}});
    session.start();
    ASSERT_TRUE(session.waitForLog("Physics room loaded 1")) << session.output() << session.log();
    // One copy of the log is enough for the reports, since onLoad prints them all before its
    // "loaded" line. The contact comes in a later frame and needs a wait of its own.
    const std::string log = session.log();
    EXPECT_NE(log.find("entry after removal: false"), std::string::npos) << log;
    // The handle message shows that the call failed because the entry had ended, and not through
    // some other script error.
    EXPECT_NE(log.find("(PhysicsScreenEntity expected, got null handle)"), std::string::npos) << log;
    // Here the call must succeed: the screen is still alive, so asking it for an entity is valid
    // and finds none.
    EXPECT_NE(log.find("entity after its end: true nil"), std::string::npos) << log;
    EXPECT_NE(log.find("dropped entity after removal: false"), std::string::npos) << log;
    EXPECT_NE(log.find("(ScreenEntity expected, got null handle)"), std::string::npos) << log;
    ASSERT_TRUE(session.waitForLog("A screen let go of in its contact event 1")) << session.output() << session.log();
    ASSERT_TRUE(session.waitForLog("Physics room running 1")) << session.output() << session.log();

    // The picture is taken after frame 90, when the screens have had many frames to be drawn in.
    const std::unique_ptr<Korvid::Image> image = session.takeScreenshot();
    ASSERT_NE(image, nullptr) << session.output();
    EXPECT_EQ(pixelsOfColour(*image, 0xff, 0x00, 0xff), 0);
    // The mark is 100 x 100, or 10000 pixels; asking for more than 8100 leaves room for blended
    // edges while still proving that the kept screen is drawn.
    EXPECT_GT(pixelsOfColour(*image, 0x00, 0xff, 0x00), 90 * 90);

    // F4 loads the room again, so the same script lets its screens go a second time in the same
    // process.
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("A screen let go of in its contact event 2")) << session.output() << session.log();
    ASSERT_TRUE(session.waitForLog("Physics room running 2")) << session.output() << session.log();
    // The screens heard no contact after the one whose listener let them go.
    EXPECT_EQ(occurrences(session.log(), "A screen let go of in its contact event"), 2) << session.log();
    session.expectCleanQuit();
}

// The balls are 40 across with centres 35 apart, so they overlap by 5 from the start and need no
// fall to meet. Names are looked up by bindingId, so a handle obtained from the bridge or the
// event finds the same name as the script's own. nameOf gives 'nothing' for nil. The listener is
// added after the collision functions are registered, and expects both balls to be gone when it
// hears the contact.
const char* const kBallsOnLoad = R"lua(
local bridge = project_bridge()
local screen = Korvid.as(bridge:room_screen(), 'PhysicsScreen')
local names = {}
local function nameOf(entity)
	return entity and names[bridge:bindingId(entity)] or 'nothing'
end
-- Two touching balls, each deleted by its own collision function.
for i, x in ipairs({300, 335}) do
	local ball = ScreenShape(2, 40, 40)
	ball:setPosition(x, 200)
	screen:addPhysicsChild(ball, 2, false)
	names[bridge:bindingId(ball)] = 'ball'
	bridge:register_room_onCollision(ball, function()
		debugPrint('A ball deleted in its collision with ' .. nameOf(bridge:room_b()))
		Korvid.delete(ball)
	end)
end
-- A listener of the same contacts, after the room.
local seen = {}
function seen:handleEvent(event)
	debugPrint('Contact heard with ' .. nameOf(event:getFirstEntity()) .. ' and ' .. nameOf(event:getSecondEntity()))
end
Seen = EventHandler(seen)
screen:addEventListener(Seen, 2048)
frames = 0
debugPrint('Balls room loaded')
)lua";

const char* const kBallsOnUpdate = R"lua(
frames = frames + 1
if frames == 30 then
	debugPrint('Balls room running with ' .. project_bridge():room_screen().rootEntity:getNumChildren() .. ' entities')
end
)lua";

// Each of two touching balls is deleted by its own collision function, inside the step that
// reports their contact: the second function runs with the first ball gone (no partner), the
// script's own listener of that contact hears neither ball, and both go from the screen.
TEST(PhysicsEndsGame, BodiesDeletedInTheirOwnCollisionFunctionsAreReachedNoMore)
{
    TanselSession session(TanselSession::debugMode());
    // The room's own screen is a PhysicsScreen this time, because the script casts it with
    // Korvid.as and registers its collision functions for that screen.
    session.writeRoom(
        "balls", {{"screen", "PhysicsScreen"}, {"onLoad.lua", kBallsOnLoad}, {"onUpdate.lua", kBallsOnUpdate}});
    session.start();
    ASSERT_TRUE(session.waitForLog("Balls room loaded")) << session.output() << session.log();
    // The wait leaves out the entity count, so a wrong count fails at the check below with the log
    // shown, not as a timeout.
    ASSERT_TRUE(session.waitForLog("Balls room running")) << session.output() << session.log();
    const std::string log = session.log();
    // The first function to run still finds its partner and the second does not, so each text must
    // occur exactly once, whichever ball comes first.
    EXPECT_EQ(occurrences(log, "A ball deleted in its collision with ball"), 1) << log;
    EXPECT_EQ(occurrences(log, "A ball deleted in its collision with nothing"), 1) << log;
    EXPECT_GE(occurrences(log, "Contact heard with nothing and nothing"), 1) << log;
    EXPECT_EQ(occurrences(log, "Contact heard with ball"), 0) << log;
    // This covers the second name of the listener's message, as the check above covers the first.
    // The collision functions write "with ball", so they cannot match it.
    EXPECT_EQ(occurrences(log, "and ball"), 0) << log;
    EXPECT_NE(log.find("Balls room running with 0 entities"), std::string::npos) << log;
    session.expectCleanQuit();
}

} // namespace
