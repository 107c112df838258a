// Quitting the real program: a game that quits from its update runs no frame after (nothing its
// scripts make reaches a GL context that is gone), and a quit leaves no sound device open.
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

// OpenAL says "alc_cleanup: 1 device not closed" as it unloads after a device was left open.
TEST(QuitGame, TheDemoRoomQuitByF4EndsWithTheSoundDeviceClosed)
{
    TanselSession session({});
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output();
    session.pressKey(XK_F4);
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
    EXPECT_NE(session.output().find("OpenAL initialized...\n"), std::string::npos) << session.output();
    EXPECT_EQ(session.output().find("alc_cleanup"), std::string::npos) << session.output();
    EXPECT_EQ(session.output().find("not closed"), std::string::npos) << session.output();
}

} // namespace
