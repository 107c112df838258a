// The real program where no window can be made: start-up ends with one line that says why and
// a failing exit status, before any game script runs.
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

TEST(NoWindowGame, StartUpEndsWithOneLineAndAFailingStatusBeforeAnyScript)
{
    struct Case {
        const char* display;
        const char* line;
    };
    // No server listens on display 9999: the sessions' servers take the lowest free numbers.
    const Case cases[] = {
        {"", "No window can be opened: DISPLAY is not set; the game does not start\n"},
        {":9999", "No window can be opened: the display \":9999\" gives none ("},
    };
    for (const Case& expected : cases) {
        TanselSession::Setup setup;
        setup.programDisplay = expected.display;
        TanselSession session(setup);
        session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", "debugPrint('onLoad ran')\n"}});
        session.start();
        const int status = session.waitForExit();
        EXPECT_GT(status, 0) << expected.display << "\n" << session.output();
        const std::string output = session.output();
        EXPECT_EQ(output.rfind(expected.line, 0), 0u) << expected.display << "\n" << output;
        EXPECT_EQ(KorvTest::occurrences(output, "\n"), 1) << expected.display << "\n" << output;
        EXPECT_EQ(session.log().find("onLoad ran"), std::string::npos) << session.log();
    }
}

} // namespace
