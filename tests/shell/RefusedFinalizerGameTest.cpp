// A room script drops handles of a dispatcher while the collector runs nested near the limit of C
// calls, where the interpreter refuses to start finalizers and frees their handles later without
// them; deleting the dispatcher afterwards reaches nothing freed.
#include "TanselSession.h"

#include <gtest/gtest.h>

namespace {

using KorvTest::TanselSession;

const char* const kOnLoad = R"lua(
local K = Korvcore
local dispatcher, event = K.EventDispatcher(), K.Event()
K.Event_setDispatcher(event, dispatcher)
local function dive(depth, target)
	if depth < target then return pcall(dive, depth + 1, target) end
	for i = 1, 80 do pcall(collectgarbage, 'collect') end
end
for target = 165, 210 do
	for i = 1, 50 do local handle = K.Event_getDispatcher(event) end
	dive(1, target)
end
collectgarbage('collect'); collectgarbage('collect')
K.delete_EventDispatcher(dispatcher)
K.delete_Event(event)
debugPrint("Dispatcher deleted")
)lua";

TEST(RefusedFinalizerGame, ADispatcherWhoseDroppedHandlesWereFreedUnfinalizedIsDeletedSafely)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("deep", {{"screen", "Screen"}, {"onLoad.lua", kOnLoad}});
    session.start();
    ASSERT_TRUE(session.waitForLog("Dispatcher deleted")) << session.output() << session.log();
    session.expectCleanQuit();
}

} // namespace
