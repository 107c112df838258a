// A breakout written as a game maker writes one, in mod/: a plain screen with shapes, an
// animated sprite, a tween, a timer and a sound, driven by the arrow keys.
#include "KorvImage.h"
#include "PixelCount.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using KorvTest::PixelBox;
using KorvTest::pixelsOfColour;
using KorvTest::TanselSession;

TEST(ScreenGame, KeysSpritesTweenTimerAndSoundRunThroughTwoReloads)
{
    TanselSession session(TanselSession::debugGame("breakout"));
    session.start();
    ASSERT_TRUE(session.waitForLog("Breakout running")) << session.output() << session.log();
    session.pressKey(XK_Right);
    session.pressKey(XK_Right);
    session.pressKey(XK_Left);
    ASSERT_TRUE(session.waitForLog("Paddle at 360 after 3 moves, sound playing")) << session.log();
    ASSERT_TRUE(session.waitForLog("The title slid in to 240")) << session.log();
    ASSERT_TRUE(session.waitForLog("Timer: 1 seconds")) << session.log();

    for (int reload = 2; reload <= 3; ++reload) {
        session.pressKey(XK_F4);
        ASSERT_TRUE(session.waitForLog("Breakout loaded", reload)) << session.log();
        ASSERT_TRUE(session.waitForLog("The title slid in to 240", reload)) << session.log();
    }
    EXPECT_NE(session.log().find("Breakout closed after 3 moves"), std::string::npos) << session.log();
    session.pressKey(XK_Left);
    session.pressKey(XK_Left);
    ASSERT_TRUE(session.waitForLog("Paddle at 240 after 2 moves")) << session.log();

    const std::unique_ptr<Korvid::Image> image = session.takeScreenshot();
    ASSERT_NE(image, nullptr) << session.output();
    EXPECT_EQ(session.log().find("LUA ERROR"), std::string::npos) << session.log();

    // The paddle, 120 x 16 around (240, 370), and nothing of it where it started.
    EXPECT_GT(pixelsOfColour(*image, 0, 255, 0, PixelBox{180, 362, 120, 16}), 110 * 14);
    EXPECT_EQ(pixelsOfColour(*image, 0, 255, 0, PixelBox{310, 340, 330, 60}), 0);
    // The ball: a 32 x 32 cell of the checkered default texture.
    EXPECT_GT(pixelsOfColour(*image, 255, 0, 255), 300);
}

} // namespace
