// A room whose script puts widgets, a sprite and a label on the room's screen in locals
// only and runs the collector every frame: what the containers hold stays with them, and
// goes with the room's screen on every reload and when the program ends.
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

constexpr const char* kHeld = "Panels hold 5 entities, the window its button: true";

TEST(HeldObjectsGame, ContainersKeepWhatTheScriptLetGoOfThroughTwoReloadsAndTheEnd)
{
    TanselSession session(TanselSession::debugGame("panels"));
    session.start();
    ASSERT_TRUE(session.waitForLog(kHeld)) << session.output() << session.log();
    for (int reload = 2; reload <= 3; ++reload) {
        session.pressKey(XK_F4);
        ASSERT_TRUE(session.waitForLog("Panels closed", reload - 1)) << session.output() << session.log();
        ASSERT_TRUE(session.waitForLog(kHeld, reload)) << session.output() << session.log();
    }
    session.expectCleanQuit();
}

} // namespace
