// A physics room written as a game maker writes one, in mod/: a drawing with a click script,
// scripts that register click and collision handlers through the bridge on object tables
// and handles, and a best score kept in the save file across reloads.
#include "KorvImage.h"
#include "PixelCount.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using KorvTest::PixelBox;
using KorvTest::pixelsOfColour;
using KorvTest::readFile;
using KorvTest::TanselSession;

// The drawing is 800 x 600, centred in the 640 x 400 window: x' = 2/3 x + 35.6, y' = 2/3 y.
constexpr int kCrateX = 129, kCrateY = 173;
constexpr int kBellX = 475, kBellY = 153;

TEST(PhysicsGame, ClicksCollisionsAndTheSavedBestScoreSurviveTwoReloads)
{
    TanselSession session(TanselSession::debugGame("crates"));
    session.start();
    ASSERT_TRUE(session.waitForLog("Crate room loaded, best score 0")) << session.output() << session.log();
    ASSERT_TRUE(session.waitForLog("The ball landed on the ground")) << session.log();
    session.click(kCrateX, kCrateY);
    session.click(kCrateX, kCrateY);
    ASSERT_TRUE(session.waitForLog("Crate clicked 2 times, score 20")) << session.log();
    session.click(kBellX, kBellY);
    ASSERT_TRUE(session.waitForLog("The bell rang 1 times")) << session.log();
    EXPECT_TRUE(
        session.waitUntil([&] { return readFile(session.folder().file("save.xml")).find("20") != std::string::npos; }));

    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("Crate room closed with score 20")) << session.log();
    ASSERT_TRUE(session.waitForLog("Crate room loaded, best score 20")) << session.log();
    ASSERT_TRUE(session.waitForLog("The ball landed on the ground", 2)) << session.log();
    // A lower score than the best leaves the save file alone.
    session.click(kCrateX, kCrateY);
    ASSERT_TRUE(session.waitForLog("Crate clicked 1 times, score 10")) << session.log();
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("Crate room loaded, best score 20", 2)) << session.log();
    ASSERT_TRUE(session.waitForLog("The ball landed on the ground", 3)) << session.log();
    ASSERT_TRUE(session.waitForLog("Crate room running", 3)) << session.log();

    const std::unique_ptr<Korvid::Image> image = session.takeScreenshot();
    ASSERT_NE(image, nullptr) << session.output();
    EXPECT_EQ(session.log().find("LUA ERROR"), std::string::npos) << session.log();
    EXPECT_EQ(session.log().find("rror"), std::string::npos) << session.log();

    // The page colour, the floor, the crate and the bell of the drawing.
    EXPECT_GT(pixelsOfColour(*image, 0x20, 0x28, 0x38), 640 * 400 / 4);
    EXPECT_GT(pixelsOfColour(*image, 0x3c, 0x8c, 0x3c, PixelBox{0, 362, 640, 38}), 640 * 30);
    EXPECT_GT(pixelsOfColour(*image, 0xc8, 0xa0, 0x50, PixelBox{89, 133, 80, 80}), 70 * 70);
    EXPECT_GT(pixelsOfColour(*image, 0x30, 0x60, 0xc0, PixelBox{435, 133, 80, 40}), 70 * 30);
    // The ball rests on the floor below where it started.
    EXPECT_GT(pixelsOfColour(*image, 0xe0, 0x30, 0x30, PixelBox{280, 300, 50, 62}), 600);
    // The script's own yellow marker, 80 x 80 around (560, 320).
    EXPECT_GT(pixelsOfColour(*image, 0xff, 0xff, 0x00, PixelBox{520, 280, 80, 80}), 75 * 75);
}

} // namespace
