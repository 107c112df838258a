// The module Project's automata, echoes and script arrays, driven from scripts.
#include "KorvLuaTestState.h"
#include "KorvScreenEntity.h"
#include "KorvScriptHandle.h"
#include "KorvTestCore.h"
#include "ProjectClasses.h"
#include "program.h"
#include "scriptarray.h"

#include <gtest/gtest.h>

#include <string>

using KorvTest::LuaTestState;

namespace {

// An interpreter with `P` the module, whose frame loop the test runs with `frame()`; the
// automata list starts and ends empty.
class ProjectObjects : public testing::Test {
protected:
    // `automata` is shared by the whole process, so an automaton left by an earlier test would be
    // run by this one's frames and upset its counts.
    void SetUp() override
    {
        ASSERT_TRUE(automata.empty());
        ASSERT_EQ(lua.run("P = Project"), "");
    }
    // This runs while the interpreter is still open. The collection comes first and takes the
    // automata that no variable holds off the list; whatever is still listed is then deleted.
    void TearDown() override
    {
        lua.run("collectgarbage()");
        delete_all_automata();
    }

    // One frame of the frame loop: the counter, then the automata.
    static void frame()
    {
        // The counter moves first, so an automaton's age, which is `ticks` less its `born`,
        // already includes the frame being run.
        ++ticks;
        run_automata();
    }

    // The interpreter is declared last and so closes first, while the core its finalizers may need
    // still exists.
    KorvTest::TestCore core;
    LuaTestState lua;
};

TEST_F(ProjectObjects, ScriptAutomataCountTheirTicksAndPeriods)
{
    // Inserting alone counts nothing: age stays 0 until a frame runs.
    ASSERT_EQ(lua.run("a = P.automaton(); P.automaton_insert(a)"), "");
    lua.expectAll({
        {"P.automaton_age(a)", "0"},
        {"P.automaton_get_rollover(a)", "1"},
        {"P.automaton_get_done(a)", "false"},
    });
    // The first frame raises `frame` to 1 but leaves `state` at 0, since the automaton starts with
    // a rollover of 1. From the second frame on `state` rises by one each time, with rollover at
    // 0.
    frame();
    lua.expectAll({{"P.automaton_age(a)", "1"}, {"P.automaton_get_frame(a)", "1"}, {"P.automaton_get_state(a)", "0"}});
    frame();
    lua.expectAll(
        {{"P.automaton_get_frame(a)", "2"}, {"P.automaton_get_state(a)", "1"}, {"P.automaton_get_rollover(a)", "0"}});
    frame();
    lua.expectAll({{"P.automaton_get_state(a)", "2"}});
    // A tick called by hand advances the automaton just as the frame loop does, so state goes from
    // 2 to 3 without a frame. `done` is set with a number and read back as a boolean.
    ASSERT_EQ(lua.run("P.automaton_tick(a); P.automaton_set_frame(a, 40); P.automaton_set_done(a, 1)"), "");
    lua.expectAll(
        {{"P.automaton_get_state(a)", "3"}, {"P.automaton_get_frame(a)", "40"}, {"P.automaton_get_done(a)", "true"}});
}

// Counters a script set at the int limit stay there, with one log line, instead of
// overflowing; an age beyond the int range is the nearest int.
TEST_F(ProjectObjects, CountersAScriptSetsAtTheIntLimitStayThere)
{
    // `limit` is 2147483647 and `-limit - 1` the smallest int. With that as `born`, ticks less
    // born lies above the int range, so the age must stop at `limit`. A rollover of 0 lets `state`
    // count from the first frame. `young` is not inserted, and its age, ticks less `limit`, is
    // negative but fits.
    ASSERT_EQ(lua.run("limit = 2^31 - 1\n"
                      "a = P.automaton(); P.automaton_insert(a)\n"
                      "P.automaton_set_frame(a, limit); P.automaton_set_state(a, limit)\n"
                      "P.automaton_set_born(a, -limit - 1); P.automaton_set_rollover(a, 0)\n"
                      "young = P.automaton(); P.automaton_set_born(young, limit)"),
        "");
    // Capture covers just the two frames, so the comparison below sees what the frame loop wrote
    // and nothing from the scripts.
    testing::internal::CaptureStderr();
    frame();
    frame();
    const std::string logged = testing::internal::GetCapturedStderr();
    lua.expectAll({
        {"P.automaton_get_frame(a)", "limit"},
        {"P.automaton_get_state(a)", "limit"},
        {"P.automaton_age(a)", "limit"},
        {"P.automaton_age(young)", std::to_string(ticks) + " - limit"},
    });
    // Both counters hit the limit in both frames. The exact comparison shows that the second frame
    // adds no line and that `state` stops without one of its own.
    EXPECT_EQ(logged, "automaton: frame stays at 2147483647, the largest count\n");
}

TEST_F(ProjectObjects, AnAutomatonTheFrameLoopDeletesLeavesNoHandleThatFreesItAgain)
{
    // Still owned by the script when it dies: the frame loop deletes it and clears the handle.
    ASSERT_EQ(lua.run("a = P.automaton(); P.automaton_insert(a); P.automaton_die(a); P.automaton_die(a)"), "");
    // Dying only marks the automaton, twice here without harm; the deletion happens in this frame.
    frame();
    EXPECT_TRUE(automata.empty());
    EXPECT_NE(lua.errorOf("P.automaton_get_done(a)").find("null handle"), std::string::npos);
    // Deleting through the cleared handle does nothing, and neither does its finalizer. Either
    // would otherwise free the automaton a second time.
    EXPECT_EQ(lua.run("P.delete_automaton(a); a = nil; collectgarbage()"), "");

    // Released first, as the class library does, then dropped before it dies.
    ASSERT_EQ(lua.run("g = P.automaton(); P.automaton_insert(g)\n"
                      "P.project_bridge_gcoptout(P.project_bridge(), {__ptr = g})\n"
                      "g = nil; collectgarbage()"),
        "");
    // No handle is left and the collector has run, yet the automaton is still listed: after the
    // release the list alone keeps it.
    ASSERT_EQ(automata.size(), 1u);
    // The script has dropped its last handle, so the test must reach the automaton through the
    // list.
    automata.front()->die();
    frame();
    EXPECT_TRUE(automata.empty());

    // Collected while inserted and still owned: deleted, and off the frame loop's list.
    ASSERT_EQ(lua.run("e = P.automaton(); P.automaton_insert(e); e = nil; collectgarbage()"), "");
    EXPECT_TRUE(automata.empty());
    // One more frame would run the collected automaton if it had stayed on the list.
    frame();
}

TEST_F(ProjectObjects, OnlyTheAutomatonsOwnListPositionIsTakenAsItsAnchor)
{
    // The first set_anchor offers `a` the position of `z` and must be ignored; the second gives
    // back its own and changes nothing. If the foreign position were taken, the death of `a` would
    // remove `z` from the list.
    ASSERT_EQ(lua.run("a = P.automaton(); P.automaton_insert(a)\n"
                      "z = P.automaton(); P.automaton_insert(z)\n"
                      "P.automaton_set_anchor(a, P.automaton_get_anchor(z))\n"
                      "P.automaton_set_anchor(a, P.automaton_get_anchor(a))\n"
                      "P.automaton_die(a)"),
        "");
    frame();
    ASSERT_EQ(automata.size(), 1u);
    // Comparing addresses shows which of the two survived; the size alone would also fit if the
    // wrong one had gone.
    EXPECT_EQ(Korvid::Script::toWord(automata.front()), lua.wordOf("z"));
    frame();
    // A count of 2 means `z` ran in both frames, including the one in which `a`, listed before it,
    // was removed during the pass.
    lua.expectAll({{"P.automaton_get_frame(z)", "2"}});
    EXPECT_NE(lua.errorOf("P.automaton_set_anchor(z, K.Vector3(0, 0, 0))").find("automaton_anchor expected"),
        std::string::npos)
        << lua.errorOf("P.automaton_set_anchor(z, K.Vector3(0, 0, 0))");
}

TEST_F(ProjectObjects, ArraysAnswerEmptyValuesOutsideTheirRange)
{
    // These arrays are locals of the test and end before the fixture's interpreter closes. Their
    // handles must therefore be borrowed, so that no finalizer deletes them.
    VectorArray vectors;
    vectors.push_back(Korvid::Vector3(1, 2, 3));
    EntityArray entities;
    Korvid::ScreenEntity entity;
    entities.push_back(&entity);
    StringArray texts;
    texts.push_back("north");
    Korvid::Script::pushBorrowed(lua.L, &vectors, &Korvid::Script::scriptClass<VectorArray>);
    lua_setglobal(lua.L, "vectors");
    Korvid::Script::pushBorrowed(lua.L, &entities, &Korvid::Script::scriptClass<EntityArray>);
    lua_setglobal(lua.L, "entities");
    Korvid::Script::pushBorrowed(lua.L, &texts, &Korvid::Script::scriptClass<StringArray>);
    lua_setglobal(lua.L, "texts");
    // `v` is changed after it was pushed. The 7 read back below shows that the array holds a copy
    // and not the script's vector.
    ASSERT_EQ(lua.run("n = P.NumberArray(); P.NumberArray_push_back(n, 2.5)\n"
                      "v = K.Vector3(7, 8, 9); P.VectorArray_push_back(vectors, v); K.Vector3_set_x(v, 0)\n"
                      "P.StringArray_push_back(texts, 'south')\n"
                      "loose = K.ScreenEntity(); P.EntityArray_push_back(entities, loose)"),
        "");
    // Positions count from 0, so with one number both -1 and 1 lie outside. Outside the range each
    // array answers its own neutral value, such as 0 for numbers, nil for entities and a zero
    // vector, and raises no error.
    lua.expectAll({
        {"P.NumberArray_size(n)", "1"},
        {"P.NumberArray_get(n, 0)", "2.5"},
        {"P.NumberArray_get(n, -1)", "0"},
        {"P.NumberArray_get(n, 1)", "0"},
        {"P.StringArray_size(texts)", "2"},
        {"P.StringArray_get(texts, 1)", "'south'"},
        {"P.StringArray_get(texts, 2)", "''"},
        {"P.EntityArray_size(entities)", "2"},
        {"P.EntityArray_get(entities, 0) ~= nil", "true"},
        {"P.EntityArray_get(entities, -1)", "nil"},
        {"K.Vector3_get_x(P.VectorArray_get(vectors, 1))", "7"},
        {"debug.getmetatable(P.VectorArray_get(vectors, 0))", "debug.getregistry()['Korvcore.Vector3']"},
        {"K.Vector3_get_z(P.VectorArray_get(vectors, 2))", "0"},
    });
    // The array hands out the entity itself, not a copy of it.
    EXPECT_EQ(lua.wordOf("P.EntityArray_get(entities, 0)"), Korvid::Script::toWord(&entity));
    // Lua would usually turn '3' into a number; the binding refuses text even if it reads as one.
    EXPECT_NE(lua.errorOf("P.NumberArray_push_back(n, '3')").find("number expected"), std::string::npos);
    EXPECT_EQ(lua.run("K.delete_ScreenEntity(loose)"), "");
}

TEST_F(ProjectObjects, EchoesHoldTheirEntityWithoutOwningOrMovingIt)
{
    // `child` already has a parent when it is echoed. Drawing an echo must not leave it attached
    // elsewhere, which the parent and child counts below check.
    ASSERT_EQ(lua.run("parent = K.ScreenEntity(); child = K.ScreenEntity(); K.Entity_addChild(parent, child)\n"
                      "echo = P.ScreenEcho(child); deep = P.SceneEcho(child)\n"
                      "P.ScreenEcho_transformAndRender(echo); P.SceneEcho_transformAndRender(deep)"),
        "");
    // An echo is accepted where an Entity is expected, and it does not list the entity it shows as
    // its own child.
    lua.expectAll({
        {"K.Entity_getParentEntity(child) == nil", "false"},
        {"K.Entity_getNumChildren(parent)", "1"},
        {"K.Entity_getNumChildren(echo)", "0"},
        {"debug.getmetatable(echo)", "debug.getregistry()['Project.ScreenEcho']"},
        {"P.ScreenEcho_getEntity(echo) ~= nil and P.SceneEcho_getEntity(deep) ~= nil", "true"},
    });
    EXPECT_EQ(lua.wordOf("P.ScreenEcho_getEntity(echo)"), lua.wordOf("child"));
    // Deleting the echoes, twice, leaves the entity; an echo its holder lists leaves it.
    ASSERT_EQ(lua.run("P.delete_ScreenEcho(echo); P.delete_ScreenEcho(echo); P.delete_SceneEcho(deep)\n"
                      "held = P.ScreenEcho(parent); K.Entity_addChild(child, held); P.delete_ScreenEcho(held)"),
        "");
    // `held` took itself off the list of `child` when it was deleted, while `parent`, which it
    // showed, still lists `child`.
    lua.expectAll({{"K.Entity_getNumChildren(child)", "0"}, {"K.Entity_getNumChildren(parent)", "1"}});
    // With both owning their children, deleting `parent` deletes `child` as well. The script gives
    // `child` up first, so the collector will not free it again. An echo still listed under
    // `child` would be deleted twice here.
    EXPECT_EQ(lua.run("K.Entity_set_ownsChildren(parent, true); K.Entity_set_ownsChildren(child, true)\n"
                      "P.project_bridge_gcoptout(P.project_bridge(), {__ptr = child})\n"
                      "K.delete_ScreenEntity(parent)"),
        "");
}

} // namespace
