// A game whose finalizer deletes an object entry while loadTableFromObject reads it, in the real
// program: the game gets nil and goes on, and the program quits cleanly.
#include "RaisingFinalizer.h"
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

// The finalizer deletes the entry at the first collection inside the conversion: until then it
// makes a new one like itself, and every collection is a whole cycle.
const char* const kDeletedWhileLoaded = R"lua(
local bridge = project_bridge()
local entry = ObjectEntry()
bridge:saveTableIntoObject(entry, {text = string.rep('x', 5000), list = {'a', 'b'}, inner = {on = true}})
local conversion = Project.project_bridge_loadTableFromObject
strikeWhen(function() return runsInside(conversion) end, function()
	Korvid.delete(entry)
	debugPrint('The finalizer deleted the entry')
end)
local ok, loaded = pcall(bridge.loadTableFromObject, bridge, entry)
calm()
debugPrint('Loaded: ' .. (not ok and 'an error' or loaded == nil and 'nil' or #loaded.text .. ' bytes of text'))
)lua";

TEST(ConvertedEntryGame, AnEntryDeletedWhileLoadTableFromObjectReadsItGivesNilAndTheGameQuitsCleanly)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("g", {{"onLoad.lua", std::string(KorvTest::strikingFinalizer) + kDeletedWhileLoaded}});
    session.start();
    ASSERT_TRUE(session.waitForLog("Loaded: ")) << session.output() << session.log();
    EXPECT_NE(session.log().find("The finalizer deleted the entry\nLoaded: nil\n"), std::string::npos) << session.log();
    session.expectCleanQuit();
}

} // namespace
