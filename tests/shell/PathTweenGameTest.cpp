// A room script drives a vector along a curve with a path tween and deletes the curve at once:
// the frames that follow step the tween to its end without the curve, and the vector stays
// where it was.
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

const char* const kOnLoad = R"lua(
local c = BezierCurve()
c:addControlPoint2d(0, 0)
c:addControlPoint2d(100, 100)
G = {v = Vector3(0, 0, 0)}
G.tw = BezierPathTween(G.v, c, 0, 1)
Korvid.delete(c)
debugPrint("Path tween made")
)lua";

const char* const kOnUpdate = R"lua(
if G.tw:isComplete() and not G.told then
	G.told = true
	debugPrint("Path tween complete, vector at " .. G.v.x .. " " .. G.v.y)
end
)lua";

TEST(PathTweenGame, APathTweenWhoseCurveWasDeletedRunsToItsEndAndLeavesItsVector)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("path", {{"screen", "Screen"}, {"onLoad.lua", kOnLoad}, {"onUpdate.lua", kOnUpdate}});
    session.start();
    ASSERT_TRUE(session.waitForLog("Path tween made")) << session.output() << session.log();
    EXPECT_TRUE(session.waitForLog("Path tween complete, vector at 0 0")) << session.output() << session.log();
    EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
    EXPECT_EQ(session.log().find("LUA ERROR"), std::string::npos) << session.log();
}

} // namespace
