// The X server ends under a running game: the game ends at once with one line saying the display
// was lost, on the error stream and in the log, and the status of its own, running no teardown
// (inside the windowing system's call, a teardown freed what it had freed already, or aborted).
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::occurrences;
using KorvTest::TanselSession;

constexpr int kDisplayLostStatus = 4;
const char* const kLost = " was lost (its X server ended or the connection to it broke); the game ends now\n";

TEST(DisplayLoss, TheGameEndsWithOneLineAndItsOwnStatus)
{
    TanselSession session({});
    session.writeRoom("g",
        {{"screen", "Screen"},
            {"onUpdate.lua", "frames = (frames or 0) + 1\nif frames == 10 then debugPrint('ten frames drawn') end\n"}});
    session.start();
    ASSERT_TRUE(session.waitForLog("ten frames drawn")) << session.output() << session.log();
    EXPECT_EQ(session.endServer(), kDisplayLostStatus) << session.output();
    const std::string output = session.output();
    EXPECT_EQ(occurrences(output, kLost), 1) << output;
    EXPECT_NE(output.find("The display :"), std::string::npos) << output;
    EXPECT_EQ(occurrences(session.log(), kLost), 1) << session.log();
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
}

} // namespace
