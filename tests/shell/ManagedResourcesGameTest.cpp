// A room script of the real program deletes what the managers list through the handles their
// getters gave, keeps a view of an image it deleted, and removes the font of a label it shows:
// the resources stay listed, the view names its fault, the label takes another font, and the
// room reloads twice and the program ends cleanly.
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

const char* const kOnLoad = R"lua(
loads = (loads or 0) + 1
local hub = project_bridge():coreServices()
local rm = hub:getResourceManager()
Korvid.delete(rm:getResource(1, 'Unlit'))
Korvcore.delete_Resource(rm:getResource(2, 'Unlit'))
local particle = rm:getResource(1, 'Particle')
local image = Image('none')
image:createEmpty(8, 8)
local pixels = image:getPixels()
Korvid.delete(image)
local _, fault = pcall(Korvcore.Core_getScreenInfo, pixels, pixels, pixels)
local fontPath = ''
if loads == 1 then
	local fm = hub:getFontManager()
	local label = ScreenLabel('hello', 12, 'sans')
	Korvid.as(project_bridge():room_screen(), 'Screen'):addChild(label)
	fm:removeFontEntry(fm:getFontEntryByFontPath(label:getLabel():getFont():getFontPath()), true)
	label:setText('again')
	fontPath = label:getLabel():getFont():getFontPath()
end
debugPrint('Resources ' .. loads .. ': ' .. particle:getName() .. ', ' .. rm:getResource(1, 'Unlit'):getName()
	.. ', ' .. rm:getResource(2, 'Unlit'):getName() .. '; ' .. fault .. '; ' .. fontPath)
)lua";

TEST(ManagedResourcesGame, GettersHandlesDeleteNothingAndDeletedObjectsAreLetGoOfThroughReloads)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("resources", {{"screen", "Screen"}, {"onLoad.lua", kOnLoad}});
    session.start();
    const std::string listed = ": Particle, Unlit, Unlit; bad argument #1 to '?' (the bytes' object was deleted); ";
    ASSERT_TRUE(session.waitForLog("Resources 1" + listed + "default/mono.ttf")) << session.output() << session.log();
    for (int load = 2; load <= 3; ++load) {
        session.pressKey(XK_F4);
        ASSERT_TRUE(session.waitForLog("Resources " + std::to_string(load) + listed + "\n"))
            << session.output() << session.log();
    }
    session.expectCleanQuit();
}

} // namespace
