// A game that quits from its update, in the real program: once the window has closed no frame
// runs the room's scripts, so nothing they make reaches a GL context that is gone.
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

using KorvTest::TanselSession;

TEST(QuitGame, NoFrameRunsAfterTheUpdateThatQuits)
{
    TanselSession session(TanselSession::debugGame("quit"));
    session.start();
    ASSERT_TRUE(session.waitForLog("quit room running")) << session.output();
    session.pressKey(XK_q);
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
    EXPECT_EQ(session.log().find("a frame ran after Quit"), std::string::npos) << session.log();
    EXPECT_EQ(session.log().find("LUA ERROR"), std::string::npos) << session.log();
    EXPECT_EQ(session.output().find("Sanitizer"), std::string::npos) << session.output();
}

} // namespace
