// A game's keyboard listener, written as the README writes it, in the real program: it keeps
// hearing keys while the collector runs every frame, also the keys typed into the console.
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

using KorvTest::TanselSession;

TEST(KeysGame, AKeptListenerHearsTheKeysAlsoWhileTheConsoleTakesALine)
{
    TanselSession session(TanselSession::debugGame("keys"));
    session.start();
    ASSERT_TRUE(session.waitForLog("keys room running")) << session.output();
    session.pressKey(XK_x);
    EXPECT_TRUE(session.waitForLog("game heard key 120")) << session.log();
    session.pressKey(XK_Tab);
    session.type("y");
    session.pressKey(XK_Return);
    ASSERT_TRUE(session.waitForLog("> y")) << session.log();
    EXPECT_TRUE(session.waitForLog("game heard key 13")) << session.log();
    const std::string log = session.log();
    for (const char* heard : {"game heard key 9\n", "game heard key 121\n"})
        EXPECT_NE(log.find(heard), std::string::npos) << heard << log;
}

// In debug mode F4 reloads the room; the listener its load script adds hears the keys after
// that one, not the F4 itself.
TEST(KeysGame, TheF4ThatReloadsTheRoomIsNotHeardByTheRoomItLoads)
{
    TanselSession session(TanselSession::debugGame("keys"));
    session.start();
    ASSERT_TRUE(session.waitForLog("keys room running")) << session.output();
    for (int loads = 2; loads <= 3; ++loads) {
        session.pressKey(XK_F4);
        ASSERT_TRUE(session.waitForLog("keys room running", loads)) << session.log();
    }
    session.pressKey(XK_x);
    ASSERT_TRUE(session.waitForLog("game heard key 120")) << session.log();
    EXPECT_EQ(session.log().find("game heard key 285"), std::string::npos) << session.log();
}

} // namespace
