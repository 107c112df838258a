/*
 * Checks the core's frame timing, worker threads, video modes, focus and end of life without
 * waiting on real time. The tests set the clock of a test core by hand, run a frame or a sleep,
 * and read back what the core recorded, such as sleeps, mutex locks and video mode calls. Worker
 * events take a longer path: they are queued under a shared mutex and reach their listeners when
 * the main thread runs the next frame.
 */
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvModule.h"
#include "KorvTestCore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Korvid;
using KorvTest::TestCore;

namespace {

// Records the elapsed time the hub hands to modules each frame.
class ElapsedModule : public KorvidModule {
public:
    ElapsedModule() { _requiresUpdate = true; }
    void Update(double elapsed) override { frames.push_back(elapsed); }
    std::vector<double> frames;
};

TEST(CoreFrame, RefreshIntervalComesFromTheFrameRate)
{
    // The interval is 1000 divided by the rate in whole milliseconds: 1000 / 60 gives 16 and 1000
    // / 2000 gives 0. A rate of 0 cannot be divided by and gets the 16 of 60 frames.
    const struct {
        int frameRate;
        uint32_t interval;
    } cases[] = {{60, 16}, {30, 33}, {0, 16}, {1000, 1}, {2000, 0}};
    for (const auto& c : cases) {
        TestCore core(c.frameRate);
        EXPECT_EQ(core.getRefreshInterval(), c.interval) << c.frameRate;
    }
}

TEST(CoreFrame, ElapsedTimeIsCappedAtOneSecond)
{
    TestCore core;
    ElapsedModule module;
    core.getServices()->installModule(&module);
    for (uint32_t t : {1500u, 6500u, 6516u, 6516u})
        core.clock = t, core.updateCore();
    // The steps of 1500 and 5000 ms are both cut to 1000, 6500 to 6516 gives 16, and a repeated
    // time gives 0.
    EXPECT_EQ(module.frames, (std::vector<double>{1000, 1000, 16, 0}));
    EXPECT_EQ(core.getElapsed(), 0.0);
    core.clock = 20000;
    core.updateCore();
    // getElapsed counts in seconds while modules get milliseconds, so the capped step reads 1.0
    // here.
    EXPECT_EQ(core.getElapsed(), 1.0);
}

TEST(CoreFrame, FramesPerSecondCountsTheFramesOfEachCompletedSecond)
{
    TestCore core;
    core.clock = 10;
    core.updateCore();
    EXPECT_EQ(core.getFPS(), 0) << "10 ms have not passed 999 since the start";
    core.clock = 1000;
    core.updateCore();
    EXPECT_EQ(core.getFPS(), 2);
    // These 99 frames run from 1010 to 1990 and leave the old figure standing. The frame at 2000
    // completes the second and makes 100.
    for (int i = 1; i <= 99; ++i) {
        core.clock = 1000 + 10 * i;
        core.updateCore();
        EXPECT_EQ(core.getFPS(), 2) << "frame " << i;
    }
    core.clock = 2000;
    core.updateCore();
    EXPECT_EQ(core.getFPS(), 100);
}

TEST(CoreFrame, SleepFillsWhatIsLeftOfTheInterval)
{
    TestCore core(60);
    core.clock = 1000;
    core.doSleep();
    // The first call only sets the time that later ones measure from, so its own sleep is dropped.
    core.sleeps.clear();
    for (uint32_t t : {1005u, 1021u, 1041u})
        core.clock = t, core.doSleep();
    // With an interval of 16, 5 ms passed leaves 11 to sleep, and 16 ms passed leaves a sleep of
    // 0.
    EXPECT_EQ(core.sleeps, (std::vector<uint32_t>{11, 0})) << "20 ms after the last call it does not sleep";
}

TEST(CoreFrame, FastFrameRateNeverSleepsUnlessNoTimePassed)
{
    TestCore core(2000);
    core.clock = 100;
    core.doSleep();
    core.doSleep();
    // The interval is 0 here. The first call comes 100 ms late and skips the sleep; the second
    // finds no time passed and sleeps for 0.
    EXPECT_EQ(core.sleeps, (std::vector<uint32_t>{0}));
}

// A worker that posts events from its own thread.
class Worker : public Threaded {
public:
    void runThread() override
    {
        for (int code : {7, 8}) {
            // Made on the heap because it must outlive this thread's run until the frame delivers
            // it.
            auto* event = new Event(code);
            event->setEventCode(code);
            enqueueEvent(event);
        }
    }
};

class ThreadLog : public EventHandler {
public:
    void handleEvent(Event* event) override
    {
        codes.push_back(event->getEventCode());
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<int> codes;
    std::vector<std::thread::id> threads;
};

TEST(CoreThreads, EventsQueuedByWorkersAreDeliveredOnTheMainThreadDuringTheFrame)
{
    TestCore core;
    Worker worker;
    ThreadLog log;
    worker.addEventListener(&log, 7);
    worker.addEventListener(&log, 8);
    core.createThread(&worker);
    EXPECT_EQ(worker.core, &core);
    std::thread thread([&] { worker.runThread(); });
    // Joining first means both events are in the queue before anything is checked.
    thread.join();
    EXPECT_TRUE(log.codes.empty()) << "nothing is delivered outside the frame";

    core.updateCore();
    EXPECT_EQ(log.codes, (std::vector<int>{7, 8}));
    EXPECT_EQ(log.threads, (std::vector<std::thread::id>(2, std::this_thread::get_id())));
    EXPECT_TRUE(worker.eventQueue.empty());
    EXPECT_EQ(core.locks, core.unlocks);
}

TEST(CoreThreads, KeptEventsSurviveDeliveryAndRemovedThreadsAreDropped)
{
    TestCore core;
    Worker worker;
    ThreadLog log;
    worker.addEventListener(&log, 3);
    core.createThread(&worker);
    Event kept(3);
    // The event lives on the stack, so delivery must not delete it.
    kept.deleteOnDispatch = false;
    worker.enqueueEvent(&kept);
    worker.scheduledForRemoval = true;
    core.updateCore();
    EXPECT_EQ(kept.getDispatcher(), &worker);

    worker.enqueueEvent(&kept);
    core.updateCore();
    EXPECT_EQ(log.codes, (std::vector<int>{3})) << "the thread was dropped after its first delivery";
    // The event is destroyed before the worker, so the undelivered pointer is taken out of the
    // queue first.
    worker.eventQueue.clear();
}

TEST(CoreThreads, RemoveThreadReleasesTheMutexWhetherOrNotTheThreadIsKnown)
{
    TestCore core;
    Worker known, unknown;
    core.removeThread(&known);
    EXPECT_EQ(core.locks, 0) << "no mutex before the first thread";
    core.createThread(&known);
    core.removeThread(&unknown);
    core.removeThread(&known);
    // The count covers createThread and the two removeThread calls after it; the unknown worker
    // takes and frees the mutex too.
    EXPECT_EQ(core.locks, 3);
    EXPECT_EQ(core.unlocks, 3);
    core.createThread(&unknown);
    EXPECT_EQ(unknown.eventMutex, known.eventMutex);
}

TEST(CoreVideoModes, IndexSelectsAListedModeOnly)
{
    TestCore core;
    core.videoModes.resize(2);
    core.videoModes[0].setRect(0, 0, 640.9, 480.2);
    core.videoModes[1].setRect(0, 0, 1024, 768);
    core.setVideoModeIndex(1, true, false, 0, 0);
    core.setVideoModeIndex(0, true, false, 0, 0);
    core.setVideoModeIndex(2, true, false, 0, 0);
    core.setVideoModeIndex(-1, true, false, 0, 0);
    ASSERT_EQ(core.videoModeCalls.size(), 2u);
    EXPECT_EQ(core.videoModeCalls[0].width, 1024);
    // The mode's 640.9 by 480.2 is cut to whole pixels, not rounded up.
    EXPECT_EQ(core.videoModeCalls[1].width, 640);
    EXPECT_EQ(core.videoModeCalls[1].height, 480);
}

TEST(CoreFocus, FocusChangesClearInputAndAnnounceThemselves)
{
    TestCore core;
    ThreadLog log;
    core.addEventListener(&log, EVENT_CORE_GAIN_FOCUS);
    core.addEventListener(&log, EVENT_CORE_LOSE_FOCUS);
    core.getInput()->setKeyState(KorvKEY(97), u'a', true, 0);
    core.loseFocus();
    EXPECT_FALSE(core.getInput()->getKeyState(KorvKEY(97)));
    core.gainFocus();
    // The core sends 513 on losing focus and 514 on gaining it, in the order of the calls above.
    EXPECT_EQ(log.codes, (std::vector<int>{513, 514}));
}

TEST(CoreLifecycle, ShutdownStopsTheCoreAndDestructionTakesTheHubAlong)
{
    auto* core = new TestCore();
    EXPECT_TRUE(core->Update());
    core->Shutdown();
    EXPECT_FALSE(core->Update());
    EXPECT_EQ(core->getServices(), CoreServices::getInstance());
    EXPECT_EQ(core->getServices()->getCore(), core);
    testing::internal::CaptureStdout();
    delete core;
    // Searching backwards from position 0 can only match at the very start, so this checks how the
    // output begins.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Shutting down core", 0), 0u);
}

} // namespace
