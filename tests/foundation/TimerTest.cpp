/*
 * Checks timers by feeding them clock values by hand, so no test waits for real time. An update
 * compares the time since the last start or trigger with the interval; a triggering timer then
 * sends an event to its listeners, while a measuring one waits to be polled. Timers list
 * themselves with the shared TimerManager when made, and it passes one clock value to them in a
 * pass. The last tests have handlers delete timers or a manager during such a pass.
 */
#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvTestCore.h"
#include "KorvTimer.h"
#include "KorvTimerManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace Korvid;

namespace {

// Records the clock value of each trigger and the elapsed time the timer reports then.
class TriggerLog : public EventHandler {
public:
    explicit TriggerLog(Timer& timer)
        : timer(timer)
    {
        timer.addEventListener(this, EVENT_TRIGGER);
    }
    void handleEvent(Event* event) override
    {
        EXPECT_EQ(event->getDispatcher(), &timer);
        ticks.push_back(timer.getTicks());
        elapsed.push_back(timer.getElapsedf());
    }
    Timer& timer;
    std::vector<uint32_t> ticks;
    std::vector<double> elapsed;
};

class TimerTest : public ::testing::Test {
protected:
    // The services hold the shared timer manager; without this its state would carry over into the
    // next test.
    void TearDown() override { delete CoreServices::getInstance(); }

    static void updateAt(Timer& timer, std::initializer_list<uint32_t> clockValues)
    {
        for (uint32_t t : clockValues)
            timer.Update(t);
    }
};

TEST_F(TimerTest, TriggersOnlyWhenStrictlyMoreThanTheIntervalHasPassed)
{
    Timer timer(true, 100);
    TriggerLog log(timer);
    // 1000 starts the timer. 1101 is 101 ms later and triggers; 1201 is exactly 100 ms after that
    // and does not, 1202 does.
    updateAt(timer, {1000, 1050, 1101, 1150, 1201, 1202});
    EXPECT_EQ(log.ticks, (std::vector<uint32_t>{1101, 1202}));
    EXPECT_DOUBLE_EQ(log.elapsed[0], 0.101);
    EXPECT_DOUBLE_EQ(log.elapsed[1], 0.101);
}

TEST_F(TimerTest, TriggersOncePerUpdateWithoutLosingTimeBetweenTriggers)
{
    Timer timer(true, 1);
    TriggerLog log(timer);
    updateAt(timer, {500, 516, 532, 549});
    EXPECT_EQ(log.ticks, (std::vector<uint32_t>{516, 532, 549}));
    // A gap of 16 ms spans the 1 ms interval many times but gives one trigger, which reports the
    // whole gap.
    EXPECT_EQ(log.elapsed, (std::vector<double>{0.016, 0.016, 0.017}));
}

TEST_F(TimerTest, NegativeIntervalNeverTriggers)
{
    Timer timer(true, -5);
    TriggerLog log(timer);
    updateAt(timer, {10, 5000, 100000});
    EXPECT_TRUE(log.ticks.empty());
    EXPECT_FALSE(timer.hasElapsed());
}

TEST_F(TimerTest, MeasuringTimerNeverDispatchesButReportsElapsedTime)
{
    Timer timer(false, 100);
    TriggerLog log(timer);
    updateAt(timer, {1000, 1100});
    EXPECT_DOUBLE_EQ(timer.getElapsedf(), 0.1);
    EXPECT_FALSE(timer.hasElapsed());
    timer.Update(1101);
    EXPECT_TRUE(timer.hasElapsed());
    EXPECT_FALSE(timer.hasElapsed()) << "a poll that answered true starts a new measurement";
    EXPECT_TRUE(log.ticks.empty());
}

// The first update only starts the timer: a poll then, or after a Reset, measures nothing yet.
TEST_F(TimerTest, APollingTimerReportsItsIntervalOnlyOnceItHasPassedSinceTheStart)
{
    Timer timer(false, 3000);
    timer.Update(1000);
    EXPECT_FALSE(timer.hasElapsed()) << "0 ms after the start";
    updateAt(timer, {1016, 4000});
    EXPECT_FALSE(timer.hasElapsed()) << "exactly the interval";
    timer.Update(4001);
    EXPECT_TRUE(timer.hasElapsed());

    timer.Reset();
    timer.Update(9000);
    EXPECT_FALSE(timer.hasElapsed()) << "0 ms after the restart";
    // Measured from the update at 9000 that followed the Reset: 12001 - 9000 = 3001 ms, just over
    // the interval.
    timer.Update(12001);
    EXPECT_TRUE(timer.hasElapsed());
}

TEST_F(TimerTest, PauseStopsTriggersAndResumeMeasuresFromTheLastUpdate)
{
    Timer timer(true, 100);
    TriggerLog log(timer);
    updateAt(timer, {1000, 1050});
    timer.Pause(true);
    EXPECT_TRUE(timer.isPaused());
    EXPECT_EQ(timer.getElapsedf(), 0.0);
    // Updates during the pause still move the timer's clock value on. Otherwise 1450 would count
    // as 450 ms after 1000 and trigger at once after resuming.
    updateAt(timer, {1200, 1400});
    EXPECT_TRUE(log.ticks.empty());

    timer.Pause(false);
    updateAt(timer, {1450, 1500, 1501});
    EXPECT_EQ(log.ticks, (std::vector<uint32_t>{1501})) << "measured from 1400, the update before resuming";
}

TEST_F(TimerTest, ResetMakesTheNextUpdateStartTheTimerAfresh)
{
    Timer timer(true, 100);
    TriggerLog log(timer);
    updateAt(timer, {1000, 1050});
    timer.Reset();
    EXPECT_EQ(timer.getTicks(), 0u);
    // 5000 must count as a new start: measured from the 0 that Reset leaves, it would trigger at
    // once.
    updateAt(timer, {5000, 5100, 5101});
    EXPECT_EQ(log.ticks, (std::vector<uint32_t>{5101}));
}

TEST_F(TimerTest, ClockWrapKeepsWorking)
{
    Timer timer(true, 100);
    TriggerLog log(timer);
    // The unsigned difference survives the wrap: 0x60 - 0xFFFFFFF0 is 0x70, or 112 ms.
    updateAt(timer, {0xFFFFFFF0u, 0x00000060u});
    EXPECT_EQ(log.ticks, (std::vector<uint32_t>{0x60u}));
    EXPECT_DOUBLE_EQ(log.elapsed[0], 0.112);
}

TEST_F(TimerTest, ManagerUpdatesEveryTimerWithTheCoreClock)
{
    KorvTest::TestCore core;
    Timer first(true, 100);
    Timer second(true, 303);
    TriggerLog firstLog(first), secondLog(second);
    TimerManager* manager = core.getServices()->getTimerManager();
    // Here the clock value comes from the core instead of an argument. For the interval of 303,
    // 1303 is exactly 303 ms after the start and 1304 is the first value past it.
    for (uint32_t t : {1000u, 1101u, 1202u, 1303u, 1304u}) {
        core.clock = t;
        manager->Update();
    }
    EXPECT_EQ(firstLog.ticks, (std::vector<uint32_t>{1101, 1202, 1303}));
    EXPECT_EQ(secondLog.ticks, (std::vector<uint32_t>{1304}));
}

TEST_F(TimerTest, RemovingATimerListedTwiceRemovesBothEntries)
{
    TimerManager* manager = CoreServices::getInstance()->getTimerManager();
    Timer timer(true, 10);
    // The constructor has already listed the timer, so this makes a second entry; one left behind
    // by removeTimer would still update it.
    manager->addTimer(&timer);
    manager->removeTimer(&timer);
    manager->updateTimers(100);
    manager->updateTimers(200);
    EXPECT_EQ(timer.getTicks(), 0u) << "the manager no longer updates it";
}

TEST_F(TimerTest, DestroyedTimerLeavesTheManager)
{
    TimerManager* manager = CoreServices::getInstance()->getTimerManager();
    Timer survivor(true, 10);
    {
        Timer gone(true, 10);
    }
    manager->updateTimers(100);
    manager->updateTimers(200);
    EXPECT_EQ(survivor.getTicks(), 200u);
}

// Runs an action on the first trigger it hears of.
class TriggerAction : public EventHandler {
public:
    TriggerAction(Timer& timer, std::function<void()> action)
        : action(std::move(action))
    {
        timer.addEventListener(this, EVENT_TRIGGER);
    }
    void handleEvent(Event*) override
    {
        // Empties action before running it, so a later trigger finds nothing to run.
        if (auto run = std::exchange(action, nullptr))
            run();
    }
    std::function<void()> action;
};

// A handler of the middle timer's trigger deletes a timer: every other one is still
// updated in the same pass, none twice.
TEST_F(TimerTest, TriggerHandlersMayDeleteAnyTimerWithoutSkippingAnother)
{
    TimerManager* manager = CoreServices::getInstance()->getTimerManager();
    // The victim was made before the triggering timer, is that timer itself, or was made after it.
    // The pass at 100 starts the timers; the one at 200 is past their interval of 10 and triggers
    // them.
    for (int victim = 0; victim < 3; ++victim) {
        SCOPED_TRACE(victim);
        Timer* timers[3];
        for (Timer*& timer : timers)
            timer = new Timer(true, 10);
        TriggerAction deleter(*timers[1], [&] {
            delete timers[victim];
            timers[victim] = nullptr;
        });
        manager->updateTimers(100);
        manager->updateTimers(200);
        for (Timer* timer : timers) {
            if (timer) {
                EXPECT_EQ(timer->getTicks(), 200u);
            }
            // Deleting null does nothing, so the victim, set to null by the handler, is not
            // deleted twice.
            delete timer;
        }
    }
}

// A manager a script made for itself lists timers that others may delete, and a trigger
// handler may delete the manager while it updates.
TEST_F(TimerTest, AManagerOfItsOwnLetsGoOfDeletedTimersAndMayBeDeletedByAHandler)
{
    auto* own = new TimerManager;
    auto* dropped = new Timer(true, 10);
    Timer first(true, 10), second(true, 10);
    for (Timer* timer : {dropped, &first, &second})
        own->addTimer(timer);
    // own must drop the timer at its deletion, or the passes below would reach freed memory.
    delete dropped;
    TriggerAction deleter(first, [&] { delete own; });
    own->updateTimers(100);
    own->updateTimers(200);
    EXPECT_EQ(first.getTicks(), 200u);
    EXPECT_EQ(second.getTicks(), 0u) << "only the deleted manager listed it";
}

} // namespace
