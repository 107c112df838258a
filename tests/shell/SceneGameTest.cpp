// A 3D room written as a game maker writes one, in mod/: a lit sphere and a particle in the
// room's scene under a window of widgets, painted by typing a colour and clicking a button.
#include "KorvImage.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using KorvTest::TanselSession;

// The window's text input and its button, in the 640 x 400 window.
constexpr int kNameX = 70, kNameY = 296;
constexpr int kPaintX = 190, kPaintY = 298;

TEST(SceneGame, TypingAColourAndClickingPaintsTheLitSphereThroughTwoReloads)
{
    TanselSession session(TanselSession::debugGame("orbit"));
    session.start();
    ASSERT_TRUE(session.waitForLog("Orbit loaded")) << session.output() << session.log();
    for (int reload = 2; reload <= 3; ++reload) {
        session.pressKey(XK_F4);
        ASSERT_TRUE(session.waitForLog("Orbit closed after 0 paints", reload - 1)) << session.log();
        ASSERT_TRUE(session.waitForLog("Orbit loaded", reload)) << session.log();
    }
    session.click(kNameX, kNameY);
    session.type("red");
    session.click(kPaintX, kPaintY);
    ASSERT_TRUE(session.waitForLog("Painted red (1)")) << session.log();

    const std::unique_ptr<Korvid::Image> shot = session.takeScreenshot();
    ASSERT_NE(shot, nullptr) << session.output();
    EXPECT_EQ(session.log().find("LUA ERROR"), std::string::npos) << session.log();
    // The sphere's lit side, 1.8 units left of the view's centre 6 units ahead, is red.
    const Korvid::Color lit = shot->getPixel(150, 200);
    EXPECT_GT(lit.r, 0.5);
    EXPECT_LT(lit.g, 0.2);
    EXPECT_LT(lit.b, 0.2);
    // The particle's soft dot shows 2 units right of the centre, brighter than the background.
    EXPECT_GT(shot->getPixel(481, 200).r, shot->getPixel(320, 39).r + 0.2);
}

} // namespace
