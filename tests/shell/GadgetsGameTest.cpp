// A room whose widgets' listeners delete what the widgets stand on, written as a game maker
// writes one: a Close button deletes its panel's screen, a combo box's choice deletes the box
// and its menu holder, and a button goes on without the caption the script deleted.
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

// The panel's Close button and the combo box's first row once its menu is open, in the
// 640 x 400 window.
constexpr int kCloseX = 100, kCloseY = 91;
constexpr int kComboX = 320, kComboY = 210;
constexpr int kFirstRowX = 360, kFirstRowY = 191;

TEST(GadgetsGame, ListenersDeleteTheirWidgetsScreenAndMenuHolderThroughTwoReloadsAndTheEnd)
{
    TanselSession session(TanselSession::debugGame("gadgets"));
    session.start();
    ASSERT_TRUE(session.waitForLog("Gadgets loaded")) << session.output() << session.log();
    EXPECT_NE(session.log().find("The bare button holds 2 parts"), std::string::npos) << session.log();

    session.click(kCloseX, kCloseY);
    ASSERT_TRUE(session.waitForLog("The panel's screen went from its button (1)")) << session.log();
    // As a player chooses: press on the box, move to a row while the menu is open, release there.
    session.press(kComboX, kComboY);
    ASSERT_TRUE(session.waitForLog("The menu is open")) << session.log() << session.output();
    session.release(kFirstRowX, kFirstRowY);
    ASSERT_TRUE(session.waitForLog("Chose Red; the box and its menu holder went")) << session.log();
    session.click(kCloseX, kCloseY);
    session.click(kComboX, kComboY);

    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("Gadgets closed after 1 closes")) << session.log();
    ASSERT_TRUE(session.waitForLog("Gadgets loaded", 2)) << session.log();
    session.pressKey(XK_F4);
    ASSERT_TRUE(session.waitForLog("Gadgets closed after 0 closes")) << session.log();
    ASSERT_TRUE(session.waitForLog("Gadgets loaded", 3)) << session.log();
    session.expectCleanQuit();
}

} // namespace
