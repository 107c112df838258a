// A game's measuring timer, polled every frame as a game maker polls it, in the real program.
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using KorvTest::TanselSession;

// The first update starts the timer (after the first frame's scripts, so `start` is not
// later than the timer's start): when the poll answers true, more than the interval has passed.
const char* const kPolling = R"lua(local now = project_bridge():coreServices():getCore():getTicks()
poll.frames = poll.frames + 1
poll.start = poll.start or now
if not poll.told and poll.timer:hasElapsed() then
	poll.told = true
	debugPrint("The interval passed " .. (poll.timer:getTicks() - poll.start) .. " ms after the first frame")
end
)lua";

TEST(TimerGame, APolledTimerAnswersTrueOnlyOnceItsIntervalHasPassed)
{
    TanselSession session({});
    session.writeRoom("t",
        {{"screen", "Screen"}, {"onLoad.lua", "poll = {timer = Timer(false, 300), frames = 0}\n"},
            {"onUpdate.lua", kPolling}});
    session.start();
    const std::string told = "The interval passed ";
    ASSERT_TRUE(session.waitForLog(told)) << session.output() << session.log();
    const std::string log = session.log();
    const long passed = std::stol(log.substr(log.find(told) + told.size()));
    EXPECT_GT(passed, 300) << log;
    session.pressKey(XK_F4);
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
}

} // namespace
