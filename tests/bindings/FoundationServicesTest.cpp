/*
 * Checks the K bindings that scripts use for events, object trees, settings, byte buffers, timers,
 * tweens, curves and noise by running Lua chunks against the native objects. A chunk builds global
 * objects through run, which answers an empty string on success, and later checks read those
 * globals back as Lua expressions. The clock tests set a test core's time by hand and then update
 * its managers, so their results depend on the exact tick values and on the order of the steps.
 * Many tests delete an object early and prove that its handle is cleared and that nothing native
 * still uses its memory.
 */
#include "KorvCoreServices.h"
#include "KorvFailingAllocation.h"
#include "KorvLuaTestState.h"
#include "KorvObject.h"
#include "KorvScriptHandle.h"
#include "KorvTestCore.h"
#include "KorvTimerManager.h"
#include "KorvTweenManager.h"
#include "KorvcoreClasses.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using KorvTest::LuaTestState;

namespace {

// The names passed in are pasted with their path between single quotes in Lua chunks, so they
// contain no quote or backslash. The prefix keeps these files apart from others in the shared
// temporary directory.
std::string tempPath(const char* name)
{
    return testing::TempDir() + "korv_foundation_services_" + name;
}

// Handlers that record the event codes and types they receive in the global list `seen`.
class ScriptEvents : public testing::Test {
protected:
    void SetUp() override
    {
        // The table given to EventHandler comes back as the object argument of the global
        // __handleEvent, which is how a record shows the listener's name. Only code 7 is
        // registered. A failed assertion here stops the test body from running on a half-built
        // state.
        ASSERT_EQ(lua.run("seen = {}\n"
                          "function __handleEvent(object, event)\n"
                          "  seen[#seen + 1] = object.name .. ':' .. K.Event_getEventCode(event)\n"
                          "end\n"
                          "d = K.EventDispatcher()\n"
                          "listener = {name = 'a'}; listener.handler = K.EventHandler(listener)\n"
                          "K.EventDispatcher_addEventListener(d, listener.handler, 7)"),
            "");
    }

    // Each test gets its own fixture object and with it a new Lua state, so seen and d never carry
    // over from one test to the next.
    LuaTestState lua;
};

TEST_F(ScriptEvents, DispatchedEventsReachScriptHandlersOfTheirCodeOnly)
{
    // The dispatch of 8 finds no listener and adds nothing. The two NoDelete and triple-underscore
    // calls with 7 leave the event alive, so one event can be sent three times and still be read
    // afterwards.
    ASSERT_EQ(lua.run("e = K.Event()\n"
                      "K.EventDispatcher_dispatchEventNoDelete(d, e, 7)\n"
                      "K.EventDispatcher_dispatchEventNoDelete(d, e, 8)\n"
                      "K.EventDispatcher___dispatchEvent(d, e, 7)"),
        "");
    // Both halves of a pair are Lua expressions, which is why an expected text carries its own
    // quotes. The code reads 7 because each dispatch stamps its code on the event and the last one
    // used 7, not 8.
    lua.expectAll({
        {"table.concat(seen, ',')", "'a:7,a:7'"},
        {"K.Event_getEventCode(e)", "7"},
        {"K.Event_getDispatcher(e) ~= nil", "true"},
    });
    ASSERT_EQ(lua.run("K.EventDispatcher_removeEventListener(d, listener.handler, 7)\n"
                      "K.EventDispatcher_dispatchEventNoDelete(d, e, 7)"),
        "");
    // The count stays at the two records made before the removal; a third would mean the handler
    // was still listed.
    EXPECT_EQ(lua.compare("#seen", "2"), "ok");
}

TEST_F(ScriptEvents, DispatchEventDeletesTheEventAndClearsTheHandleOnce)
{
    // A new event has deleteOnDispatch set, so the plain dispatch frees it as soon as the handlers
    // have run. The record 'a:7' proves that the handler still saw a live event.
    ASSERT_EQ(lua.run("e = K.Event()\nK.EventDispatcher_dispatchEvent(d, e, 7)"), "");
    EXPECT_EQ(lua.compare("table.concat(seen, ',')", "'a:7'"), "ok");
    // The Lua value e still exists, but the native address behind it has been cleared, so later
    // calls raise an error instead of reading the freed event.
    EXPECT_EQ(lua.wordOf("e"), nullptr);
    EXPECT_NE(lua.errorOf("K.Event_getEventCode(e)"), "");
    // The collector and delete_Event find nothing left to delete (the sanitizer would tell).
    EXPECT_EQ(lua.run("K.delete_Event(e); e = nil; collectgarbage()"), "");
}

TEST_F(ScriptEvents, NewEventHasItsDefaultsAndTakesCodeAndDispatcher)
{
    lua.expectAll({
        {"K.Event_get_deleteOnDispatch(K.Event())", "true"},
        {"K.Event_getEventType(K.Event())", "''"},
        {"K.Event_getDispatcher(K.Event())", "nil"},
        {"(function() local e = K.Event(); K.Event_setEventCode(e, 12); return K.Event_getEventCode(e) end)()", "12"},
    });
    // The dispatcher checks the class behind the handle before using it, and the message names the
    // position of the argument, the class wanted and the class received.
    EXPECT_EQ(lua.errorOf("K.EventDispatcher_dispatchEvent(d, K.Vector3(0, 0, 0), 1)"),
        "bad argument #2 to 'EventDispatcher_dispatchEvent' (Event expected, got Vector3)");
}

// A handler that removes and adds itself again on every event, ahead of another one: each
// event reaches both once (the limit only stops a faulty dispatcher from looping for ever).
TEST_F(ScriptEvents, AHandlerThatRegistersItselfAgainEndsTheDelivery)
{
    // The list starts as a, b. In the first dispatch a runs, moves itself to the end, and b runs;
    // the moved a is not called a second time, or the delivery would not end. The second dispatch
    // therefore starts from b, a.
    ASSERT_EQ(lua.run("calls = 0\n"
                      "other = {name = 'b'}; other.handler = K.EventHandler(other)\n"
                      "K.EventDispatcher_addEventListener(d, other.handler, 7)\n"
                      "function __handleEvent(object, event)\n"
                      "  seen[#seen + 1] = object.name\n"
                      "  if object.name ~= 'a' then return end\n"
                      "  calls = calls + 1\n"
                      "  if calls > 100 then return end\n"
                      "  K.EventDispatcher_removeEventListener(d, object.handler, 7)\n"
                      "  K.EventDispatcher_addEventListener(d, object.handler, 7)\n"
                      "end\n"
                      "K.EventDispatcher_dispatchEvent(d, K.Event(), 7)\n"
                      "K.EventDispatcher_dispatchEvent(d, K.Event(), 7)"),
        "");
    // Two calls of a, one for each dispatch, and the order a,b followed by b,a. A dispatcher that
    // followed the list as it grew would run calls up to the limit.
    lua.expectAll({{"calls", "2"}, {"table.concat(seen, ',')", "'a,b,b,a'"}});
}

TEST(ScriptObjectTree, ChildrenAreNamedContainersCountedInLengthAndClearedWithoutTouchingTheEntry)
{
    LuaTestState lua;
    // The root is given a type and a text of its own before it gets children, so the later Clear
    // can show which of the two it removes. Both children get the name 'a' on purpose: a repeated
    // name makes a second child and does not return the first.
    ASSERT_EQ(lua.run("root = K.ObjectEntry()\n"
                      "K.ObjectEntry_set_type(root, 4); K.ObjectEntry_set_stringVal(root, 'text')\n"
                      "first = K.ObjectEntry_addChild(root, 'a'); second = K.ObjectEntry_addChild(root, 'a')"),
        "");
    // Length counts direct children, so two adds give 2. An added child has type 5 from the start,
    // while an entry made on its own has -1 until a type is set.
    lua.expectAll({
        {"K.ObjectEntry_get_length(root)", "2"},
        {"K.ObjectEntry_get_name(second)", "'a'"},
        {"K.ObjectEntry_get_type(first)", "5"},
        {"first ~= second", "true"},
        {"K.ObjectEntry_get_type(K.ObjectEntry())", "-1"},
        {"K.ObjectEntry_get_length(K.ObjectEntry())", "0"},
    });
    ASSERT_EQ(lua.run("K.ObjectEntry_Clear(root)"), "");
    lua.expectAll({
        {"K.ObjectEntry_get_type(root)", "4"},
        {"K.ObjectEntry_get_stringVal(root)", "'text'"},
    });
}

TEST(ScriptObjectTree, WriterAndReaderCarryATreeThroughAPackedFile)
{
    // Both objects are declared before the Lua state and so are destroyed after it. The script
    // handles are only borrowed and point into this stack frame, which must outlive them.
    Korvid::Object written, read;
    written.root.name = "level";
    written.root.type = Korvid::ENTRY_CONTAINER;
    written.root.addChild("title", Korvid::String("first room"));
    written.root.addChild("doors", 3);
    LuaTestState lua;
    using Korvid::Script::pushBorrowed;
    using Korvid::Script::scriptClass;
    // Wraps the address of the C++ object without handing over its ownership, so the Lua collector
    // must not delete it. The script and the checks below then work on the same tree.
    pushBorrowed(lua.L, Korvid::Script::toWord(&written), &scriptClass<Korvid::Object>);
    lua_setglobal(lua.L, "written");
    pushBorrowed(lua.L, Korvid::Script::toWord(&read), &scriptClass<Korvid::Object>);
    lua_setglobal(lua.L, "read");
    std::string path = tempPath("tree.bin");
    // The reader fills read while it is being constructed, so success is asked of the reader
    // object afterwards. The last line reads an absent file into the same object, and the checks
    // below show that this failed attempt leaves the loaded tree as it was.
    ASSERT_EQ(lua.run("path = '" + path
                  + "'\n"
                    "w = K.BinaryObjectWriter(written)\n"
                    "ok = K.BinaryObjectWriter_writeToFile(w, path)\n"
                    "r = K.BinaryObjectReader(path, read)\n"
                    "missing = K.BinaryObjectReader(path .. '.absent', read)"),
        "");
    // The two keys must have different indices in the writer's key table; sharing one would give
    // both entries the same name in the file.
    lua.expectAll({
        {"ok", "true"},
        {"K.BinaryObjectReader_get_success(r)", "true"},
        {"K.BinaryObjectReader_get_success(missing)", "false"},
        {"K.BinaryObjectWriter_getKeyIndex(w, 'doors') ~= K.BinaryObjectWriter_getKeyIndex(w, 'title')", "true"},
    });
    // These checks read the C++ object directly, so they test what was loaded without going
    // through the bindings again. The child count is asserted first, because the lookups after it
    // are dereferenced.
    EXPECT_EQ(read.root.name, "level");
    ASSERT_EQ(read.root.children.size(), 2u);
    EXPECT_EQ(read.root["title"]->stringVal, "first room");
    EXPECT_EQ(read.root["doors"]->intVal, 3);
    written.root.Clear();
    read.root.Clear();
    std::remove(path.c_str());
}

TEST(ScriptConfig, ValuesAreReadWrittenAndCarriedThroughAFile)
{
    LuaTestState lua;
    std::string path = tempPath("settings.xml");
    // The doubled backslash leaves the zero byte for Lua to make; a real one in the C++ literal
    // would cut the chunk short. The keys 'a' and 'a\0b' are set one after the other, so a binding
    // that stopped at the zero byte would overwrite 'plain' with the second value.
    ASSERT_EQ(lua.run("c = K.Config()\n"
                      "K.Config_setNumericValue(c, 'game', 'volume', 0.75)\n"
                      "K.Config_setStringValue(c, 'game', 'name', 'Tansel')\n"
                      "K.Config_setStringValue(c, 'game', 'a', 'plain')\n"
                      "K.Config_setStringValue(c, 'game', 'a\\0b', 'c\\0d')\n"
                      "K.Config_setNumericValue(c, 'game\\0two', 'n\\0', 2)\n"
                      "saved = K.Config_saveConfig(c, 'game', '"
                  + path
                  + "')\n"
                    "loaded = K.Config()\n"
                    "ok = K.Config_loadConfig(loaded, 'game', '"
                  + path
                  + "')\n"
                    "failed = K.Config_loadConfig(loaded, 'game', '"
                  + path
                  + ".absent')\n"
                    "two = K.Config_saveConfig(c, 'game\\0two', '"
                  + path + ".two') and K.Config_loadConfig(loaded, 'game\\0two', '" + path + ".two')"),
        "");
    // Reading a key that was never set gives an empty text or 0 and raises no error, and getEntry
    // still answers an entry. The key 'n' in 'game' must read 0: if both the namespace and the key
    // were cut at their zero bytes, it would find the 2 stored under 'game\0two'.
    lua.expectAll({
        {"K.Config_getNumericValue(c, 'game', 'volume')", "0.75"},
        {"K.Config_getStringValue(c, 'game', 'name')", "'Tansel'"},
        {"K.Config_getStringValue(c, 'game', 'never')", "''"},
        {"K.Config_getNumericValue(c, 'game', 'never')", "0"},
        {"K.Config_getEntry(c, 'game', 'never') ~= nil", "true"},
        {"saved and ok", "true"},
        {"failed", "false"},
        {"K.Config_getNumericValue(loaded, 'game', 'volume')", "0.75"},
        {"K.Config_getStringValue(loaded, 'game', 'name')", "'Tansel'"},
        // Keys, texts and namespaces keep their zero bytes and the bytes after them.
        {"K.Config_getStringValue(c, 'game', 'a\\0b')", "'c\\0d'"},
        {"K.Config_getStringValue(c, 'game', 'a')", "'plain'"},
        {"K.Config_getNumericValue(c, 'game\\0two', 'n\\0')", "2"},
        {"K.Config_getNumericValue(c, 'game', 'n')", "0"},
        {"K.Config_getStringValue(loaded, 'game', 'a\\0b')", "'c\\0d'"},
        {"K.Config_getStringValue(loaded, 'game', 'a')", "'plain'"},
        {"two", "true"},
        {"K.Config_getNumericValue(loaded, 'game\\0two', 'n\\0')", "2"},
    });
    std::remove(path.c_str());
    std::remove((path + ".two").c_str());
}

TEST(ScriptData, BufferHoldsTextAndSurvivesAFile)
{
    LuaTestState lua;
    std::string path = tempPath("data.txt");
    // The buffer is written from one object and read into a new one, so the text compared at the
    // end can only have come from the file.
    ASSERT_EQ(lua.run("empty = K.Data()\n"
                      "d = K.Data(); K.Data_setFromString(d, 'korvid bytes', 0)\n"
                      "saved = K.Data_saveToFile(d, '"
                  + path
                  + "')\n"
                    "back = K.Data(); loaded = K.Data_loadFromFile(back, '"
                  + path + "')"),
        "");
    // An empty buffer has no data pointer, which reaches the script as nil. Loading an absent file
    // answers false and raises no error.
    lua.expectAll({
        {"K.Data_getData(empty)", "nil"},
        {"K.Data_getData(d) ~= nil", "true"},
        {"K.Data_getAsString(d, 0)", "'korvid bytes'"},
        {"saved and loaded", "true"},
        {"K.Data_getAsString(back, 0)", "'korvid bytes'"},
        {"K.Data_loadFromFile(K.Data(), '" + path + ".absent')", "false"},
    });
    std::remove(path.c_str());
}

// Timers and tweens run on the test core's clock, advanced by the test.
class ScriptClock : public testing::Test {
protected:
    void advanceTo(std::uint32_t ticks)
    {
        // The clock is set before the update because timers take the current time from the core
        // while they are updated. Only the hub's timer manager runs here, yet that is enough to
        // move tweens: several tests below see a tween finish without the tween manager ever being
        // updated.
        core.clock = ticks;
        core.getServices()->getTimerManager()->Update();
    }

    // Both ends are included when the step divides the range: 1000 to 1500 by 100 makes six
    // updates. The first update starts a new timer or tween, so the time it measures counts from
    // that tick.
    void advanceInSteps(std::uint32_t from, std::uint32_t to, std::uint32_t step)
    {
        for (std::uint32_t t = from; t <= to; t += step)
            advanceTo(t);
    }

    // A frame as the shell runs it: the timers, then the tweens.
    void frameAt(std::uint32_t ticks)
    {
        advanceTo(ticks);
        // The tween manager is what delivers completion events and carries out deletion on
        // completion, so tests that listen for these use whole frames and not advanceTo.
        core.getServices()->getTweenManager()->Update();
    }

    // Members are destroyed in reverse order, so the Lua state goes first and the timers and
    // tweens it still holds can reach the core's managers while they exist. Swapping these two
    // lines would break that.
    KorvTest::TestCore core;
    LuaTestState lua;
};

TEST_F(ScriptClock, TimerTriggersScriptHandlerOncePerInterval)
{
    ASSERT_EQ(lua.run("fired = 0\n"
                      "function __handleEvent(object, event) fired = fired + 1 end\n"
                      "timer = K.Timer(true, 500)\n"
                      "listener = K.EventHandler({})\n"
                      "K.EventDispatcher_addEventListener(timer, listener, 0)"),
        "");
    // The update at 1000 starts the timer. At 1500 exactly 500 ticks have passed, which is not yet
    // more than the interval, so nothing fires until 1501.
    advanceTo(1000);
    advanceTo(1500);
    EXPECT_EQ(lua.number("fired"), 0);
    advanceTo(1501);
    EXPECT_EQ(lua.number("fired"), 1);
    advanceTo(1900);
    EXPECT_EQ(lua.number("fired"), 1);
    // The count starts again at the trigger, so the next one needs more than 500 ticks after 1501:
    // 1900 is 399 later and stays quiet, 2002 is 501 later and fires.
    advanceTo(2002);
    EXPECT_EQ(lua.number("fired"), 2);
    ASSERT_EQ(lua.run("K.Timer_Pause(timer, true)"), "");
    advanceTo(4000);
    // A paused timer still takes the current tick at each update, hence 4000, but it triggers
    // nothing although far more than 500 ticks have passed.
    lua.expectAll({{"fired", "2"}, {"K.Timer_isPaused(timer)", "true"}, {"K.Timer_getTicks(timer)", "4000"}});
    // Deleting the timer takes it off the hub's manager: later frames do not reach it.
    ASSERT_EQ(lua.run("K.delete_Timer(timer)"), "");
    advanceTo(9000);
}

// A script polls a measuring timer each frame: the first frame only starts it.
TEST_F(ScriptClock, APolledTimerAnswersTrueOnlyAfterItsIntervalHasPassed)
{
    ASSERT_EQ(lua.run("timer = K.Timer(false, 3000)"), "");
    // Counted from the first update at 1000, the ticks passed are 0, 16, 32 and 3000. The last
    // equals the interval and still answers false, because the time must be exceeded.
    for (std::uint32_t t : {1000u, 1016u, 1032u, 4000u}) {
        advanceTo(t);
        EXPECT_EQ(lua.compare("K.Timer_hasElapsed(timer)", "false"), "ok") << "at " << t;
    }
    advanceTo(4016);
    // At 4016 the timer has run 3016 ticks. An answer of true restarts it, so the second question
    // in the same frame gives false; the pairs must therefore be evaluated in the order listed.
    lua.expectAll({{"K.Timer_hasElapsed(timer)", "true"}, {"K.Timer_hasElapsed(timer)", "false"}});
}

TEST_F(ScriptClock, TweenDrivesTheFirstComponentOfEachValueKind)
{
    struct Target {
        const char* create;
        const char* read;
    };
    // Each entry pairs an expression that makes a value with one that reads its first component,
    // which is the number a tween drives when it is given the whole value.
    const Target targets[] = {
        {"K.Vector3(0, 0, 0)", "K.Vector3_get_x(target)"},
        {"K.Vector2(0, 0)", "K.Vector2_get_x(target)"},
        {"K.Color(0, 0, 0, 1)", "K.Color_get_r(target)"},
        {"K.Rotation()", "K.Rotation_get_pitch(target)"},
        {"K.Rectangle()", "K.Rectangle_get_x(target)"},
    };
    for (const Target& target : targets) {
        ASSERT_EQ(lua.run(std::string("target = ") + target.create + "\ntween = K.Tween(target, 0, 0, 10, 1)"), "");
        // At 1500 half of the one-second duration has passed. The wide band from 2 to 8 only asks
        // that the value is on its way, since an exact middle would tie the test to one easing
        // curve.
        advanceInSteps(1000, 1500, 100);
        double halfway = lua.number(target.read);
        EXPECT_GT(halfway, 2) << target.create;
        EXPECT_LT(halfway, 8) << target.create;
        // Runs on to 1800 ticks after the start, well past the end, so the final value must be
        // exactly 10 and must not overshoot.
        advanceInSteps(1600, 2800, 100);
        EXPECT_EQ(lua.compare(target.read, "10"), "ok") << target.create;
        lua.expectAll({{"K.Tween_isComplete(tween)", "true"}, {"K.Tween_get_repeat(tween)", "false"},
            {"K.Tween_get_deleteOnComplete(tween)", "false"}});
        // The tween is deleted before the clock goes back from 2800 to 1000 for the next kind, so
        // no earlier tween is left to see time run backwards.
        ASSERT_EQ(lua.run("K.delete_Tween(tween); tween = nil"), "");
    }
}

TEST_F(ScriptClock, TweenTargetMustBeANumberInsideAScriptValue)
{
    // None of these holds a number the tween could write: two are objects of other classes, two
    // are no objects at all, and the last is a raw pointer to bytes. The pointer comes from d,
    // which is why the chunk below makes d again in each round.
    for (const char* target : {"K.Data()", "K.Event()", "42", "nil", "K.Data_getData(d)"}) {
        ASSERT_EQ(lua.run("d = K.Data(); K.Data_setFromString(d, 'abcdefgh', 0)"), "");
        EXPECT_NE(lua.errorOf(std::string("K.Tween(") + target + ", 0, 0, 10, 1)").find("bad argument #1 to 'Tween'"),
            std::string::npos)
            << target;
    }
}

TEST_F(ScriptClock, TweenKeepsItsTargetAliveAfterTheScriptDropsIt)
{
    // The vector is referenced by nothing in the script but the tween. The collector runs twice
    // because a value with a finalizer is only finalized in one cycle and has its memory released
    // in the next.
    ASSERT_EQ(lua.run("tween = K.Tween(K.Vector3(0, 0, 0), 0, 0, 10, 1)\ncollectgarbage(); collectgarbage()"), "");
    // The tween writes into its target every frame: a freed target would be caught here.
    advanceInSteps(1000, 2500, 100);
    EXPECT_EQ(lua.compare("K.Tween_isComplete(tween)", "true"), "ok");
}

TEST_F(ScriptClock, TweenOnAnEntityPositionViewMovesTheEntity)
{
    // The position getter gives a view of the entity's own vector and not a copy, so the tween
    // writes into the entity itself. The check reads the position back from the entity for that
    // reason.
    ASSERT_EQ(lua.run("e = K.Entity()\ntween = K.Tween(K.Entity_get_position(e), 0, 0, 10, 1)"), "");
    advanceInSteps(1000, 2500, 100);
    EXPECT_EQ(lua.compare("K.Vector3_get_x(K.Entity_getPosition(e))", "10"), "ok");
    // The tween goes first, because its target lies inside the entity.
    ASSERT_EQ(lua.run("K.delete_Tween(tween); K.delete_Entity(e)"), "");
}

TEST_F(ScriptClock, BezierPathTweenMovesItsVectorAlongTheCurve)
{
    ASSERT_EQ(lua.run("curve = K.BezierCurve()\n"
                      "K.BezierCurve_addControlPoint3d(curve, 0, 0, 0)\n"
                      "K.BezierCurve_addControlPoint3d(curve, 10, 20, 0)\n"
                      "point = K.Vector3(0, 0, 0)\n"
                      "path = K.BezierPathTween(point, curve, 0, 1)"),
        "");
    // The curve has only two points, so the path is the straight line from (0, 0) to (10, 20), and
    // the vector must stand on the last point once the second has passed.
    advanceInSteps(1000, 2500, 100);
    lua.expectAll({{"K.Vector3_get_x(point)", "10"}, {"K.Vector3_get_y(point)", "20"}});
    // The finished tween is asked through the base class entry to write its position again. The
    // zero put into x is replaced by 10, which shows that the call reaches the path tween's own
    // update.
    ASSERT_EQ(lua.run("K.Vector3_set_x(point, 0); K.Tween_updateCustomTween(path)"), "");
    EXPECT_EQ(lua.compare("K.Vector3_get_x(point)", "10"), "ok");
}

TEST_F(ScriptClock, QuaternionTweenTurnsItsTargetToTheLastKey)
{
    // Each curve holds one component, with time on its first axis from 0 to 1 and the value on its
    // second. Here w runs from 1 to 0 and y from 0 to 1 while x and z stay 0, so q turns from (1,
    // 0, 0, 0) to (0, 0, 1, 0).
    ASSERT_EQ(lua.run("function curve(from, to)\n"
                      "  local c = K.BezierCurve(); K.BezierCurve_addControlPoint2d(c, 0, from)\n"
                      "  K.BezierCurve_addControlPoint2d(c, 1, to); return c\n"
                      "end\n"
                      "w, x, y, z = curve(1, 0), curve(0, 0), curve(0, 1), curve(0, 0)\n"
                      "q = K.Quaternion(1, 0, 0, 0)\n"
                      "turn = K.QuaternionTween(q, w, x, y, z, 0, 1)\n"
                      "keys = K.QuaternionCurve(w, x, y, z)"),
        "");
    advanceInSteps(1000, 2500, 100);
    // The base entry reaches the override, which samples the end of the curve.
    ASSERT_EQ(lua.run("K.Tween_updateCustomTween(turn)"), "");
    lua.expectAll({
        {"K.Quaternion_get_y(q)", "1"},
        {"K.Quaternion_get_w(q)", "0"},
        {"K.Quaternion_get_y(K.QuaternionCurve_interpolate(keys, 1, true))", "1"},
        {"K.Quaternion_get_w(K.QuaternionCurve_interpolate(keys, 0, true))", "1"},
    });
}

TEST_F(ScriptClock, ScriptManagersAreSeparateFromTheHubs)
{
    // The timer and the tween belong to the hub's managers from their creation. Adding them to the
    // script's managers lists them a second time and does not move them.
    ASSERT_EQ(lua.run("timers = K.TimerManager(); tweens = K.TweenManager()\n"
                      "timer = K.Timer(false, 100); K.TimerManager_addTimer(timers, timer)\n"
                      "v = K.Vector3(0, 0, 0); tween = K.Tween(v, 0, 0, 1, 0.1)\n"
                      "K.TweenManager_addTween(tweens, tween)"),
        "");
    advanceTo(1000);
    advanceTo(1050);
    ASSERT_EQ(lua.run("K.TimerManager_Update(timers); K.TweenManager_Update(tweens)"), "");
    // The hub started the timer at 1000 and the clock now stands at 1050, so only 50 of its 100
    // ticks have passed.
    lua.expectAll({{"K.Timer_getTicks(timer)", "1050"}, {"K.Timer_hasElapsed(timer)", "false"}});
    ASSERT_EQ(lua.run("K.TimerManager_removeTimer(timers, timer); K.TweenManager_removeTween(tweens, tween)\n"
                      "K.delete_TimerManager(timers); K.delete_TweenManager(tweens)"),
        "");
    // The script's managers are gone, but the hub still lists the timer and updates it. By 1200 it
    // has run 200 ticks, so it answers true once and then restarts.
    advanceTo(1200);
    lua.expectAll({{"K.Timer_hasElapsed(timer)", "true"}, {"K.Timer_hasElapsed(timer)", "false"}});
}

// A path tween whose curve the script deleted holds its vector where it is and still
// completes; a stopped tween (its target deleted) writes nothing when asked to drive it.
TEST_F(ScriptClock, PathAndQuaternionTweensOutliveTheirCurvesAndTargets)
{
    ASSERT_EQ(lua.run("c = K.BezierCurve(); K.BezierCurve_addControlPoint2d(c, 0, 0)\n"
                      "K.BezierCurve_addControlPoint2d(c, 100, 100)\n"
                      "G = {v = K.Vector3(0, 0, 0)}; G.tw = K.BezierPathTween(G.v, c, 0, 1)\n"
                      "K.delete_BezierCurve(c)"),
        "");
    advanceInSteps(1000, 2500, 100);
    lua.expectAll({
        {"K.Tween_isComplete(G.tw)", "true"},
        {"K.Vector3_get_x(G.v) + K.Vector3_get_y(G.v)", "0"},
    });

    // The curves made by curve() have no name in the script; the tweens alone must keep them
    // alive.
    ASSERT_EQ(lua.run("function curve() local c = K.BezierCurve(); K.BezierCurve_addControlPoint2d(c, 0, 0)\n"
                      "  K.BezierCurve_addControlPoint2d(c, 1, 1); return c end\n"
                      "v, q = K.Vector3(0, 0, 0), K.Quaternion(1, 0, 0, 0)\n"
                      "path = K.BezierPathTween(v, curve(), 0, 1)\n"
                      "turn = K.QuaternionTween(q, curve(), curve(), curve(), curve(), 0, 1)"),
        "");
    // Stops at 3500, halfway through the one-second run, so both tweens are still at work when
    // their targets are deleted below.
    advanceInSteps(3000, 3500, 100);
    // New values of the same size take the memory of the deleted ones where the allocator
    // reuses it: a write through a stale target would show there.
    ASSERT_EQ(lua.run("K.delete_Vector3(v); K.delete_Quaternion(q)\n"
                      "w, r = K.Vector3(7, 7, 7), K.Quaternion(7, 7, 7, 7)\n"
                      "K.Tween_updateCustomTween(path); K.Tween_updateCustomTween(turn)"),
        "");
    // Runs the remaining half second, in which a tween that had not stopped would write in every
    // step.
    advanceInSteps(3600, 4000, 100);
    lua.expectAll({
        {"K.Vector3_get_x(w) + K.Vector3_get_y(w)", "14"},
        {"K.Quaternion_get_w(r) + K.Quaternion_get_y(r)", "14"},
    });
}

// Making a tween allocates in the interpreter, where a collection may run the script's
// finalizers. One that fails (as an allocation that fails does, tried at each in turn) leaves no
// tween behind, and one that deletes the target leaves none writing into it: the constructor
// refuses the deleted target. Each time the target is then deleted and a new value of its size
// made, where the allocator may reuse its memory: nothing writes there.
class TweenMaking : public ScriptClock {
protected:
    // One way of making a tween: name is the constructor as its error messages spell it,
    // targetClass selects the value to make and delete, and make is the Lua expression, which
    // reads the globals target and curve.
    struct Kind {
        const char* name;
        const char* targetClass;
        const char* make;
    };

    void SetUp() override
    {
        // The pause is applied when a cycle ends, so the second collect must follow the settings:
        // with a pause of 0 the next allocation starts a cycle, and a step multiplier of 0 lets
        // that step run without limit. The proxy survives that collect because it is still a
        // local. Its finalizer deletes the target and sets both values back to 200.
        ASSERT_EQ(lua.run("curve = K.BezierCurve(); K.BezierCurve_addControlPoint2d(curve, 0, 0)\n"
                          "K.BezierCurve_addControlPoint2d(curve, 1, 1)\n"
                          "function value(class, n)\n"
                          "  if class == 'Vector3' then return K.Vector3(n, n, n) end\n"
                          "  return K.Quaternion(n, n, n, n)\n"
                          "end\n"
                          "function sum(class, v)\n"
                          "  return K[class .. '_get_x'](v) + K[class .. '_get_y'](v) + K[class .. '_get_z'](v)\n"
                          "end\n"
                          // The proxy lives until the function returns; the next allocation
                          // then runs a whole collection, which finalizes it.
                          "function deleteAtNextCollection(class)\n"
                          "  collectgarbage('collect')\n"
                          "  local proxy = newproxy(true)\n"
                          "  getmetatable(proxy).__gc = function()\n"
                          "    K['delete_' .. class](target)\n"
                          "    collectgarbage('setpause', 200); collectgarbage('setstepmul', 200)\n"
                          "  end\n"
                          "  collectgarbage('setpause', 0); collectgarbage('setstepmul', 0)\n"
                          "  collectgarbage('collect')\n"
                          "end\n"
                          "made = false"),
            "");
        // The number of tweens the hub lists before any test made one; it is the count to return
        // to after each attempt.
        running = core.getServices()->getTweenManager()->getTweenCount();
    }

    // Deletes the target, makes a value where it may lie and runs frames: the value stays as
    // made, and no tween is left once the script drops what it made.
    void expectNothingWritesIntoTheTarget(const Kind& kind)
    {
        const std::string targetClass = kind.targetClass;
        // After the finalizer test the target is already deleted, so this relies on the delete
        // entry accepting a cleared handle without an error.
        ASSERT_EQ(lua.run("K.delete_" + targetClass + "(target); fresh = value('" + targetClass + "', 7)"), "");
        // The five frames cover half a second, less than the one-second duration, so a tween left
        // behind would still be running and writing. The clock member only grows across calls, so
        // time never runs backwards between kinds.
        for (int frame = 0; frame < 5; ++frame)
            frameAt(clock += 100);
        // Three components of 7 add up to 21; for a quaternion the sum covers x, y and z.
        EXPECT_EQ(lua.compare("sum('" + targetClass + "', fresh)", "21"), "ok");
        // Letting go of made and collecting twice finalizes and then frees any tween the script
        // still held, so a higher count can only come from one that leaked into the manager.
        ASSERT_EQ(lua.run("made = false; collectgarbage(); collectgarbage()"), "");
        EXPECT_EQ(core.getServices()->getTweenManager()->getTweenCount(), running);
    }

    const Kind kinds[3] = {
        {"Tween", "Vector3", "K.Tween(target, 0, 5, 10, 1)"},
        {"BezierPathTween", "Vector3", "K.BezierPathTween(target, curve, 0, 1)"},
        {"QuaternionTween", "Quaternion", "K.QuaternionTween(target, curve, curve, curve, curve, 0, 1)"},
    };
    std::size_t running = 0;
    std::uint32_t clock = 1000;
};

TEST_F(TweenMaking, AFailureAtAnyAllocationLeavesNoTweenBehind)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        int failing = 1;
        // Fails the first allocation, then the second, and so on until a call gets through without
        // meeting the failing one. That covers each point at which making the tween can be
        // interrupted.
        for (; failing <= 100; ++failing) {
            ASSERT_EQ(lua.run(std::string("target = value('") + kind.targetClass + "', 0)"), "");
            // The chunk is compiled before the failure is armed, so only the allocations of the
            // call itself are counted.
            ASSERT_EQ(luaL_loadstring(lua.L, (std::string("made = ") + kind.make).c_str()), 0);
            bool struck = false;
            int status = 0;
            {
                // The block limits the failing allocation to this one protected call. Whether it
                // struck is read inside, because the object ends with the block.
                KorvTest::FailingAllocation allocation(lua.L);
                allocation.failNth(failing);
                status = lua_pcall(lua.L, 0, 0, 0);
                struck = allocation.struck();
            }
            // A failed call leaves its error message on the stack; clearing it keeps the stack
            // from growing with each round.
            lua_settop(lua.L, 0);
            if (!struck) {
                EXPECT_EQ(status, 0);
                break;
            }
            EXPECT_NE(status, 0) << "allocation " << failing;
            expectNothingWritesIntoTheTarget(kind);
            // An assertion that fails inside the helper only leaves the helper, so the test has to
            // stop here itself and not repeat the same failure for up to 100 rounds.
            if (HasFailure())
                return;
        }
        // Leaving at 1 would mean that no allocation was ever made to fail and nothing was tested;
        // running out of rounds would mean that no call ever succeeded.
        EXPECT_GT(failing, 1) << "making a tween allocates";
        EXPECT_LT(failing, 100) << "a pass met no failure";
        // The last round did make a tween. It is deleted so that the next kind starts from the
        // same count as SetUp recorded.
        ASSERT_EQ(lua.run("K.delete_Tween(made)"), "");
    }
}

TEST_F(TweenMaking, AFinalizerThatDeletesTheTargetMeanwhileMakesTheConstructorRefuseIt)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string targetClass = kind.targetClass;
        ASSERT_EQ(lua.run("target = value('" + targetClass + "', 0)"), "");
        // The target is alive when the call is written but is deleted by the first collection that
        // follows, so the constructor has to look at its argument again after allocating. Position
        // 0 means the message starts with the complaint.
        EXPECT_EQ(lua.errorOf("deleteAtNextCollection('" + targetClass + "'); made = " + kind.make)
                      .find("bad argument #1 to '" + std::string(kind.name) + "'"),
            0u);
        expectNothingWritesIntoTheTarget(kind);
    }
}

// A completion handler may delete the tween it hears of, also one that asked the manager to
// delete it; a trigger handler may delete its own timer, and the next timer is still updated.
TEST_F(ScriptClock, HandlersMayDeleteTheTweenOrTimerThatCallsThem)
{
    ASSERT_EQ(lua.run("heard = {}\n"
                      "function __handleEvent(object, event)\n"
                      "  heard[#heard + 1] = object.name\n"
                      "  object.delete(object.target)\n"
                      "end\n"
                      "function listen(name, target, delete, code)\n"
                      "  local object = {name = name, target = target, delete = delete}\n"
                      "  object.handler = K.EventHandler(object)\n"
                      "  K.EventDispatcher_addEventListener(target, object.handler, code)\n"
                      "end\n"
                      "kept = K.Tween(K.Vector3(0, 0, 0), 0, 0, 1, 0.1)\n"
                      "asked = K.Tween(K.Vector3(0, 0, 0), 0, 0, 1, 0.1, false, true)\n"
                      "listen('kept', kept, K.delete_Tween, 256)\n"
                      "listen('asked', asked, K.delete_Tween, 256)\n"
                      "timer = K.Timer(true, 50); after = K.Timer(false, 50)\n"
                      "listen('timer', timer, K.delete_Timer, 0)"),
        "");
    // The first frame starts all four. At 1100 the timer is past its 50 ticks and fires, while the
    // tweens have run exactly their 100 ticks and are not complete yet, so only 'timer' is heard.
    frameAt(1000);
    frameAt(1100);
    // The tick of 1100 on after shows that the manager went on to the next timer although the one
    // before it was deleted in the middle of the update.
    lua.expectAll({{"table.concat(heard, ',')", "'timer'"}, {"K.Timer_getTicks(after)", "1100"}});
    // The tweens complete at 1200. The further frames give the manager time to act on the deletion
    // that asked wanted, which must not free the same tween again.
    for (std::uint32_t t = 1200; t <= 1500; t += 100)
        frameAt(t);
    EXPECT_EQ(lua.compare("table.concat(heard, ',')", "'timer,kept,asked'"), "ok");
    for (const char* gone : {"K.Tween_isComplete(kept)", "K.Tween_isComplete(asked)", "K.Timer_getTicks(timer)"})
        EXPECT_NE(lua.errorOf(gone).find("got null handle"), std::string::npos) << gone;
}

// Managers a script made list timers and tweens that the script may delete, and a handler
// may delete the manager that is updating.
TEST_F(ScriptClock, ScriptManagersLetGoOfDeletedEntriesAndMayBeDeletedWhileUpdating)
{
    // Each new object is made right after the one deleted, where the allocator may reuse its
    // memory: a manager that kept the stale entry would update the new one.
    ASSERT_EQ(lua.run("completions = 0\n"
                      "function __handleEvent(object, event) completions = completions + 1 end\n"
                      "timers, tweens = K.TimerManager(), K.TweenManager()\n"
                      "gone, tw = K.Timer(true, 10), K.Tween(K.Vector3(0, 0, 0), 0, 0, 1, 0.1)\n"
                      "K.TimerManager_addTimer(timers, gone); K.TweenManager_addTween(tweens, tw)\n"
                      "K.delete_Timer(gone); fresh = K.Timer(true, 10)\n"
                      "K.delete_Tween(tw); freshTween = K.Tween(K.Vector3(0, 0, 0), 0, 0, 1, 0.1)\n"
                      "listener = K.EventHandler({})\n"
                      "K.EventDispatcher_addEventListener(freshTween, listener, 256)"),
        "");
    // The hub updates the new objects up to 1200, by when freshTween has passed its 100 ticks and
    // is complete. No completion event is sent, because advanceTo does not run the tween manager.
    advanceInSteps(1000, 1200, 100);
    // Sets the clock without updating the hub, so that whatever happens at 1300 is the work of the
    // script's managers alone.
    core.clock = 1300;
    ASSERT_EQ(lua.run("K.TimerManager_Update(timers); K.TweenManager_Update(tweens)"), "");
    // Had the script's managers kept the deleted entries and reached the new objects in their
    // place, fresh would show 1300 and completions would be 1.
    lua.expectAll({
        {"K.Tween_isComplete(freshTween)", "true"},
        {"K.Timer_getTicks(fresh)", "1200"},
        {"completions", "0"},
    });

    ASSERT_EQ(lua.run("fired = 0\n"
                      "function __handleEvent(object, event)\n"
                      "  fired = fired + 1; K.delete_TimerManager(timers)\n"
                      "end\n"
                      "first, second = K.Timer(true, 10), K.Timer(true, 10)\n"
                      "K.TimerManager_addTimer(timers, first); K.TimerManager_addTimer(timers, second)\n"
                      "K.EventDispatcher_addEventListener(first, listener, 0)\n"
                      "K.EventDispatcher_addEventListener(second, listener, 0)"),
        "");
    // The hub's update at 2000 starts both timers. The clock then moves to 2100 directly, since a
    // hub update there would fire them before the script's manager could.
    advanceTo(2000);
    core.clock = 2100;
    ASSERT_EQ(lua.run("K.TimerManager_Update(timers)"), "");
    // Both timers are due at 2100, but the first one's handler deletes the manager, so the second
    // must not be reached; a count of 2 would mean the loop went on in a deleted manager.
    EXPECT_EQ(lua.compare("fired", "1"), "ok") << "the deleted manager updates no more timers";
    EXPECT_NE(lua.errorOf("K.TimerManager_Update(timers)").find("got null handle"), std::string::npos);
}

TEST(ScriptCurves, ControlPointsAreCountedAndOutOfRangeIndicesGiveNil)
{
    LuaTestState lua;
    ASSERT_EQ(
        lua.run("curve = K.BezierCurve()\n"
                "K.BezierCurve_addControlPoint2d(curve, 0, 0)\n"
                "K.BezierCurve_addControlPoint2d(curve, 4, 8)\n"
                "K.BezierCurve_addControlPoint2d(curve, 8, 0)\n"
                "first, second = K.BezierCurve_getControlPoint(curve, 0), K.BezierCurve_getControlPoint(curve, 1)"),
        "");
    // Indices run from 0 to 2, so 3 and -1 lie just outside each end. The middle of the symmetric
    // curve has x = 4, and the last pair adds the two ends of the first segment, 0 and 4.
    lua.expectAll({
        {"K.BezierCurve_getNumControlPoints(curve)", "3"},
        {"K.BezierCurve_getControlPoint(curve, 2) ~= nil", "true"},
        {"K.BezierCurve_getControlPoint(curve, 3)", "nil"},
        {"K.BezierCurve_getControlPoint(curve, -1)", "nil"},
        {"K.Vector3_get_x(K.BezierCurve_getPointAt(curve, 0.5))", "4"},
        {"K.Vector3_get_x(K.BezierCurve_getPointBetween(curve, 0, first, second))"
         " + K.Vector3_get_x(K.BezierCurve_getPointBetween(curve, 1, first, second))",
            "4"},
    });
    ASSERT_EQ(lua.run("K.BezierCurve_removePoint(curve, K.BezierCurve_getControlPoint(curve, 1))"), "");
    EXPECT_EQ(lua.compare("K.BezierCurve_getNumControlPoints(curve)", "2"), "ok");
}

// A game building a long path point by point: each add measures its own segment only, so
// five thousand adds take a moment where measuring the whole path again on each add took
// minutes in the sanitizer build. The path runs along y = x / 2, its points one apart in x up
// to 2500 and three apart after, so a quarter of its length ends at the 2500th point and half
// of it lies among the wide points.
TEST(ScriptCurves, AScriptBuildsALongPathPointByPoint)
{
    LuaTestState lua;
    // The step in x changes after the 2500th point: i = 2501 gives 2503 and i = 5000 gives 10000.
    ASSERT_EQ(
        lua.run("path = K.BezierCurve()\n"
                "K.BezierCurve_addControlPoint2d(path, 0, 0)\n"
                "for i = 1, 5000 do\n"
                "  local x = i <= 2500 and i or 3 * i - 5000\n"
                "  K.BezierCurve_addControlPoint2d(path, x, x / 2)\n"
                "end\n"
                "function pointAt(a) return K.BezierCurve_getPointAt(path, a) end\n"
                "function near(v, x, within)\n"
                "  return math.abs(K.Vector3_get_x(v) - x) < within and math.abs(K.Vector3_get_y(v) - x / 2) < within\n"
                "end"),
        "");
    // There are 5001 points because one is added before the loop. Point 3750 has x = 3 * 3750 -
    // 5000 = 6250. Half the length is x = 5000, whereas half of the points would end at x = 2500,
    // so the check tells the two apart. The tolerances match the point spacing, 1 in the first
    // part and 3 in the second.
    lua.expectAll({
        {"K.BezierCurve_getNumControlPoints(path)", "5001"},
        {"K.Vector3_get_x(K.BezierCurve_getPointBetween(path, 0, K.BezierCurve_getControlPoint(path, 0),"
         " K.BezierCurve_getControlPoint(path, 3750)))",
            "6250"},
        {"near(pointAt(0), 0, 1e-9) and near(pointAt(1), 10000, 1e-9)", "true"},
        {"near(pointAt(0.25), 2500, 1) and near(pointAt(0.5), 5000, 3)", "true"},
        {"K.BezierCurve_getHeightAt(path, 0.5) == K.Vector3_get_y(pointAt(0.5))", "true"},
    });
}

// A control point's handle ends with the point: after the curve frees it, an entry given
// the handle raises the null-handle error instead of reading freed memory.
TEST(ScriptCurves, AControlPointsHandleEndsWithThePoint)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("c = K.BezierCurve(); K.BezierCurve_addControlPoint2d(c, 0, 0)\n"
                      "K.BezierCurve_addControlPoint2d(c, 10, 10)\n"
                      "p, q = K.BezierCurve_getControlPoint(c, 0), K.BezierCurve_getControlPoint(c, 1)\n"
                      "K.BezierCurve_removePoint(c, q)"),
        "");
    // q was freed by the removal of its point alone, while p and the curve remain valid until the
    // calls below.
    EXPECT_EQ(lua.errorOf("K.BezierCurve_getPointBetween(c, 0.5, q, q)"),
        "bad argument #3 to 'BezierCurve_getPointBetween' (BezierPoint expected, got null handle)");
    ASSERT_EQ(lua.run("K.BezierCurve_clearControlPoints(c)"), "");
    EXPECT_EQ(lua.errorOf("K.BezierCurve_getPointBetween(c, 0.5, p, p)"),
        "bad argument #3 to 'BezierCurve_getPointBetween' (BezierPoint expected, got null handle)");
    // A point is added again so that the curve is not empty when it is deleted.
    ASSERT_EQ(lua.run("K.BezierCurve_addControlPoint2d(c, 5, 5); K.delete_BezierCurve(c)"), "");
    EXPECT_EQ(lua.errorOf("K.BezierCurve_getNumControlPoints(c)"),
        "bad argument #1 to 'BezierCurve_getNumControlPoints' (BezierCurve expected, got null handle)");
}

TEST(ScriptNoise, TiledSamplesMatchAtBothEdgesAndSeedsRepeat)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("p = K.Perlin(4, 2, 1, 94)\nq = K.Perlin(4, 2, 1, 94)"), "");
    // With a tile of 5, x = 0 and x = 5 must give the same sample so that tiles join without a
    // seam, and at x = 0 the tiled sample equals the plain one. p and q are separate objects with
    // equal arguments and must agree.
    lua.expectAll({
        {"K.Perlin_Get2DTiledX(p, 0, 0.3, 5)", "K.Perlin_Get2DTiledX(p, 5, 0.3, 5)"},
        {"K.Perlin_Get2DTiledX(p, 0, 0.3, 5)", "K.Perlin_Get2D(p, 0, 0.3)"},
        {"K.Perlin_Get3D(p, 0.1, 0.2, 0.3)", "K.Perlin_Get3D(q, 0.1, 0.2, 0.3)"},
    });
    EXPECT_EQ(lua.errorOf("K.Perlin(4, 2, 1)"), "bad argument #4 to 'Perlin' (number expected, got no value)");
}

// A script asking for billions of octaves gets its sample at once: octaves that can no
// longer change it are not summed.
TEST(ScriptNoise, OctavesPastWhatChangesTheSampleAreSkipped)
{
    LuaTestState lua;
    // 2^31 - 1 is the largest signed 32-bit integer. Summing that many octaves would take far too
    // long, so the test also fails by its running time if they are not skipped.
    ASSERT_EQ(lua.run("many = K.Perlin(2^31 - 1, 1, 1, 7)\nenough = K.Perlin(64, 1, 1, 7)"), "");
    lua.expectAll({
        {"K.Perlin_Get2D(many, 0.25, 0.5)", "K.Perlin_Get2D(enough, 0.25, 0.5)"},
        {"K.Perlin_Get3D(many, 0.25, 0.5, 0.75)", "K.Perlin_Get3D(enough, 0.25, 0.5, 0.75)"},
    });
}

} // namespace
