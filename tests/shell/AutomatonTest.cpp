/*
 * Checks the life of automata across frames, and the message loop that drives those frames.
 * insert() puts an automaton in the global list `automata` and die() queues it in `dying_auto`;
 * the application's Update runs the core, counts a tick, ticks the list and then deletes what is
 * queued. The traced classes write ticks and deletions to one shared trace, so most tests compare
 * order as well as content. Because the lists, `ticks` and `appView` are globals, each fixture or
 * test has to reset what it uses.
 */
#include "KorvDeferredDeletion.h"
#include "KorvEventDispatcher.h"
#include "KorvTestCore.h"
#include "KorvWin32TestCore.h"
#include "KorvidTemplateApp.h"
#include "program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// An automaton that writes its ticks and its deletion to a shared trace and can run
// an action from its tick.
class TracedAutomaton : public automaton {
public:
    TracedAutomaton(Trace& trace, std::string name)
        : trace(trace)
        , name(std::move(name))
    {
    }
    ~TracedAutomaton() override { trace.push_back(name + " deleted"); }

    void tick() override
    {
        // The base step comes first so that the counters are current when the action runs. The
        // action comes after the trace line, so whatever it deletes or kills is logged after this
        // tick.
        automaton::tick();
        trace.push_back(name + " tick" + (done ? " done" : ""));
        if (onTick)
            onTick();
    }

    Trace& trace;
    std::string name;
    std::function<void()> onTick;
};

// A dispatcher that notes its deletion, standing for a screen an automaton created.
class TracedDispatcher : public Korvid::EventDispatcher {
public:
    explicit TracedDispatcher(bool& deleted)
        : deleted(deleted)
    {
    }
    ~TracedDispatcher() override { deleted = true; }
    bool& deleted;
};

class AutomatonFrameTest : public ::testing::Test {
protected:
    AutomatonFrameTest()
        : app(&core)
    {
        // The tick count is global and gives automata their birth number, so it has to restart at
        // 0 for the expected `born` and `frame` values to hold.
        ticks = 0;
    }
    // The body runs before the members are destroyed, so automata a test left in the list can
    // still write their deletion to `trace`.
    ~AutomatonFrameTest() override { delete_all_automata(); }

    TracedAutomaton* make(const std::string& name) { return new TracedAutomaton(trace, name); }
    TracedAutomaton* insertNew(const std::string& name)
    {
        TracedAutomaton* created = make(name);
        created->insert();
        return created;
    }

    Trace trace;
    KorvTest::TestCore core;
    KorvidTemplateApp app;
};

TEST_F(AutomatonFrameTest, FrameWithoutAutomataCountsTheTickAndRunsTheCore)
{
    EXPECT_TRUE(app.Update());
    EXPECT_TRUE(app.Update());
    EXPECT_EQ(ticks, 2);
    core.Shutdown();
    EXPECT_FALSE(app.Update()) << "the frame answers the core's update";
    EXPECT_EQ(cor, &core);
}

TEST_F(AutomatonFrameTest, AutomataAreTickedInInsertionOrderAndNewcomersInTheSamePass)
{
    TracedAutomaton* first = insertNew("first");
    insertNew("second");
    TracedAutomaton* spawned = nullptr;
    first->onTick = [&] {
        // Spawns once only; without the check every later tick would add another automaton.
        if (!spawned)
            spawned = insertNew("spawned");
    };
    app.Update();
    EXPECT_EQ(trace, (Trace{"first tick", "second tick", "spawned tick"}));
    // The frame raises the tick count from 0 to 1 before the pass, so an automaton made during it
    // has born 1 and frame 1 - 1 = 0. Being appended to the list, it is still reached by the
    // running pass.
    EXPECT_EQ(spawned->frame, 0) << "its age is 0 in the frame it was made";
    EXPECT_EQ(spawned->born, 1);
}

TEST_F(AutomatonFrameTest, FrameAndStateCountTicksAfterTheFrameOfConstruction)
{
    TracedAutomaton* counter = insertNew("counter");
    EXPECT_EQ(counter->born, 0);
    app.Update();
    EXPECT_EQ(counter->frame, 1);
    EXPECT_EQ(counter->state, 0);
    for (int k = 2; k <= 6; ++k) {
        app.Update();
        // The state lags the tick count by one: it is 0 after the first tick and 5 after the
        // sixth, while `frame` is already 1 after the first.
        EXPECT_EQ(counter->state, k - 1) << "after " << k << " ticks";
        EXPECT_EQ(counter->rollover, 0);
    }
    EXPECT_EQ(counter->age(), 6);
}

TEST_F(AutomatonFrameTest, RaisedRolloverGivesOneStepWhenPassedThenOnePerTick)
{
    TracedAutomaton* counter = insertNew("counter");
    counter->rollover = 3;
    std::vector<int> states;
    for (int frame = 0; frame < 6; ++frame) {
        app.Update();
        states.push_back(counter->state);
    }
    // Ticks 1 to 3 leave the state at 0. Tick 4 gives a single step to 1 and does not catch up on
    // the ticks held back; ticks 5 and 6 then give 2 and 3.
    EXPECT_EQ(states, (std::vector<int>{0, 0, 0, 1, 2, 3}));
}

TEST_F(AutomatonFrameTest, DyingDuringThePassIsTickedOnceMoreAsDoneAndDeletedAfterThePass)
{
    TracedAutomaton* killer = insertNew("killer");
    TracedAutomaton* victim = insertNew("victim");
    // The killer is earlier in the list, so the victim is already marked done when its own turn
    // comes in the same pass. It still gets that tick, and is deleted only when the pass is over.
    killer->onTick = [&] { victim->die(); };
    app.Update();
    EXPECT_EQ(trace, (Trace{"killer tick", "victim tick done", "victim deleted"}));
    EXPECT_EQ(automata.size(), 1u);
    EXPECT_TRUE(dying_auto.empty());
}

TEST_F(AutomatonFrameTest, DyingBetweenFramesIsDeletedAfterTheNextTickPass)
{
    insertNew("first");
    TracedAutomaton* listener = insertNew("listener");
    app.Update();
    trace.clear();
    listener->die(); // as from an input handler inside the core's update
    app.Update();
    EXPECT_EQ(trace, (Trace{"first tick", "listener tick done", "listener deleted"}));
}

// No frame follows the program's last: what that frame left for the next one (an automaton that
// died, an object deleted while scripts ran) goes as the application ends, and the rest stays.
TEST_F(AutomatonFrameTest, WhatTheLastFrameLeftForTheNextGoesWithTheApplication)
{
    insertNew("staying");
    TracedAutomaton* dying = insertNew("dying");
    {
        // A second application in an inner scope, so that its destructor runs before the checks
        // while the fixture's own stays alive.
        KorvidTemplateApp last(&core);
        last.Update();
        trace.clear();
        // As from handlers inside the core's update.
        dying->die();
        // While this object lives a script counts as running, so the deletion below is put off. It
        // is destroyed before `last`, being declared later, yet "dying deleted" comes first in the
        // trace: the end of the script call alone deletes nothing.
        const Korvid::DeferredDeletion::ScriptCall handler;
        Korvid::DeferredDeletion::deleteNowOrLater(make("deleted by a script"));
    }
    EXPECT_EQ(trace, (Trace{"dying deleted", "deleted by a script deleted"}));
    EXPECT_EQ(automata.size(), 1u);
    EXPECT_EQ(Korvid::DeferredDeletion::pendingCount(), 0);
}

TEST_F(AutomatonFrameTest, RepeatedDieAndDieWithoutInsertQueueNothingMore)
{
    TracedAutomaton* twice = insertNew("twice");
    twice->die();
    twice->die();
    EXPECT_EQ(dying_auto.size(), 1u);
    TracedAutomaton* loose = make("loose");
    // An automaton that was not inserted is marked done but not queued, so no frame deletes it and
    // the test has to do so itself.
    loose->die();
    EXPECT_TRUE(loose->done);
    EXPECT_EQ(dying_auto.size(), 1u);
    app.Update();
    EXPECT_EQ(trace, (Trace{"twice tick done", "twice deleted"}));
    EXPECT_TRUE(automata.empty());
    delete loose;
}

TEST_F(AutomatonFrameTest, SecondInsertKeepsOneListPosition)
{
    TracedAutomaton* once = insertNew("once");
    once->insert();
    app.Update();
    EXPECT_EQ(trace, (Trace{"once tick"}));
}

TEST_F(AutomatonFrameTest, DeletedAutomatonLeavesEveryList)
{
    TracedAutomaton* queued = insertNew("queued");
    TracedAutomaton* kept = insertNew("kept");
    queued->die();
    // Deleting an automaton that is both listed and queued must take it out of both lists, or the
    // next frame would use a dead pointer.
    delete queued;
    EXPECT_TRUE(dying_auto.empty());
    ASSERT_EQ(automata.size(), 1u);
    EXPECT_EQ(automata.front(), kept);

    TracedAutomaton* doomed = insertNew("doomed");
    // Deletes the next automaton in the list while the list is being walked. The pass must neither
    // tick it nor lose its place, so "after" still gets its turn.
    kept->onTick = [&] { delete doomed; };
    insertNew("after");
    trace.clear();
    app.Update();
    EXPECT_EQ(trace, (Trace{"kept tick", "doomed deleted", "after tick"}));
    EXPECT_EQ(automata.size(), 2u);
    EXPECT_TRUE(dying_auto.empty());
}

TEST_F(AutomatonFrameTest, AutomatonThatDeletesAnotherWhileBeingDeletedLeavesNoDanglingEntry)
{
    TracedAutomaton* owner = insertNew("owner");
    TracedAutomaton* part = insertNew("part");
    struct Owner : TracedAutomaton {
        using TracedAutomaton::TracedAutomaton;
        // Runs before the base destructor, so the part is gone before the parent logs its own
        // deletion.
        ~Owner() override { delete part; }
        automaton* part = nullptr;
    };
    auto* parent = new Owner(trace, "parent");
    parent->insert();
    parent->part = part;
    owner->die();
    parent->die();
    // The part is now queued behind its parent. Deleting the parent deletes the part as well, so
    // the part's own entry has to vanish from the queue while it is being worked through, or it
    // would be deleted twice.
    part->die();
    app.Update();
    EXPECT_TRUE(automata.empty());
    EXPECT_TRUE(dying_auto.empty());
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "part deleted"), 1);
}

TEST_F(AutomatonFrameTest, OwnedDispatchersAreDeletedWithTheAutomaton)
{
    bool deleted = false;
    TracedAutomaton* holder = insertNew("holder");
    holder->ownedDispatchers.push_back(new TracedDispatcher(deleted));
    // A null entry is allowed in the list and must not disturb the deletion of the others.
    holder->ownedDispatchers.push_back(nullptr);
    holder->die();
    app.Update();
    EXPECT_TRUE(deleted);
}

TEST(MessageLoop, TakesOneMessagePerFrameAndAnswersTheLastWParam)
{
    for (WPARAM value : {11u, 12u, 13u})
        ASSERT_TRUE(PostMessage(nullptr, WM_USER + 1, value, 0));
    int frames = 0;
    // The first frame takes 11 and goes on, the second takes 12 and ends the loop. The answer is
    // therefore 12, and 13 is still in the queue.
    EXPECT_EQ(run_message_loop([&] { return ++frames < 2; }), 12u);
    EXPECT_EQ(frames, 2);
    MSG left;
    ASSERT_TRUE(PeekMessage(&left, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(left.wParam, 13u);
    // The queue belongs to the thread and outlives the test, so it is left empty for the tests
    // that follow.
    EXPECT_FALSE(PeekMessage(&left, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageLoop, RunsFramesWithoutMessages)
{
    int frames = 0;
    // With an empty queue the loop must not wait for a message, and its answer stays 0.
    EXPECT_EQ(run_message_loop([&] { return ++frames < 3; }), 0u);
    EXPECT_EQ(frames, 3);
}

TEST(QuitWithoutView, PostsNothing)
{
    appView = nullptr;
    EXPECT_FALSE(Quit());
    MSG left;
    EXPECT_FALSE(PeekMessage(&left, nullptr, 0, 0, PM_REMOVE));
}

using QuitLoop = KorvTest::Win32CoreFixture;

TEST_F(QuitLoop, QuitClosesTheWindowAndEndsTheLoopOnceTheCoreHasHandledIt)
{
    openCore();
    // This fixture does not reset the global tick count, so the test does.
    ticks = 0;
    KorvidTemplateApp app(core.get());
    appView = view.get();
    int frames = 0;
    const WPARAM last = run_message_loop([&] {
        if (++frames == 3) {
            EXPECT_TRUE(Quit());
        }
        // The limit of 10 frames ends the loop even if the close message has no effect, so a
        // failure shows as a wrong count and not as a hang.
        return app.Update() && frames < 10;
    });
    windowClosed = true;
    appView = nullptr;
    EXPECT_EQ(frames, 4) << "the close message is taken in the frame after Quit";
    // Quit is called in frame 3 and its message is taken in frame 4, where the core's update
    // answers false before the tick is counted.
    EXPECT_EQ(ticks, 3) << "the frame that took it, with the window gone, runs no automata";
    EXPECT_EQ(last, 0u) << "WM_CLOSE carries 0";
    discardMessages();
}

} // namespace
