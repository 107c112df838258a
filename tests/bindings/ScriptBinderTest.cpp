/*
 * Checks how values, objects and errors cross between Lua and C++, by calling the members of a
 * probe class from scripts. The fixture keeps one Probe and one DerivedProbe alive as `p` and `d`
 * and holds the C++ address of `p`, so a test can change one side and look at the other. Lifetimes
 * are followed through the counter `Probe::alive`: it stands at 2 while just the fixture's own
 * probes exist, and must be 0 after teardown. A test that stores further probes in globals
 * therefore has to clear them before it ends.
 */
#include "KorvLuaTestState.h"
#include "KorvScriptProbe.h"
#include "KorvVertex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using KorvTest::LuaTestState;
using KorvTest::Probe;

namespace {

// An interpreter with the module Probe as `P`, a probe `p`, a derived probe `d` and a light
// userdata `light`.
class ScriptBinder : public testing::Test {
protected:
    // The module must be open before the script can name `Probe`. `light` is a bare address
    // without a class, used to show that such a value is not taken for a handle.
    void SetUp() override
    {
        KorvTest::openProbeModule(lua.L);
        lua_pushlightuserdata(lua.L, &lua);
        lua_setglobal(lua.L, "light");
        ASSERT_EQ(lua.run("P = Probe; p = P.Probe(); d = P.DerivedProbe()"), "");
        // Handles store the KorvBase address, so the cast passes through that type on its way to
        // Probe.
        probe = static_cast<Probe*>(static_cast<Korvid::KorvBase*>(lua.wordOf("p")));
    }

    // The globals are cleared before the collection, as a reachable handle would keep its probe
    // alive. From here on `probe` points at a deleted object.
    void TearDown() override
    {
        lua.run("p, d = nil, nil");
        lua_gc(lua.L, LUA_GCCOLLECT, 0);
        EXPECT_EQ(Probe::alive, 0);
    }

    LuaTestState lua;
    // Borrowed: the handle `p` owns the object, so this is valid as long as the script keeps `p`.
    Probe* probe = nullptr;
};

// An empty `message` marks a call that must succeed.
struct ErrorCase {
    const char* code;
    const char* message;
};

// The object itself is argument #1, so the first value a script passes after it is #2 in the
// messages.
TEST_F(ScriptBinder, RequiredArgumentsRaiseTheStandardErrorBeforeTheMemberRuns)
{
    // Required arguments are not converted: the text '2' is no number, and 0 is no boolean.
    // Surplus arguments are ignored. A table can stand for an object just through its `__ptr`
    // field, whose class is checked too. The `light` row reads "userdata expected, got userdata"
    // because Lua uses one name for light and full userdata. A deleted object leaves a null handle
    // behind, which is refused. `Probe_keep` accepts a Stranger since its parameter is optional.
    const std::vector<ErrorCase> cases = {
        {"P.Probe_scaled(p, '2', 1)", "bad argument #2 to 'Probe_scaled' (number expected, got string)"},
        {"P.Probe_scaled(p, 2, 1.5, 'extra')", ""},
        {"P.Probe_scaled(p, 2)", "bad argument #3 to 'Probe_scaled' (number expected, got no value)"},
        {"P.Probe_setFlag(p, 0)", "bad argument #2 to 'Probe_setFlag' (boolean expected, got number)"},
        {"P.Probe_setFlag(p, nil)", "bad argument #2 to 'Probe_setFlag' (boolean expected, got nil)"},
        {"P.Probe_measure(p, 42)", "bad argument #2 to 'Probe_measure' (string expected, got number)"},
        {"P.Probe_kind(nil)", "bad argument #1 to 'Probe_kind' (userdata expected, got nil)"},
        {"P.Probe_kind({ptr = p})", "bad argument #1 to 'Probe_kind' (userdata expected, got table)"},
        {"P.Probe_kind({__ptr = K.Vector3(1, 2, 3)})", "bad argument #1 to 'Probe_kind' (Probe expected, got Vector3)"},
        {"P.Probe_kind(light)", "bad argument #1 to 'Probe_kind' (userdata expected, got userdata)"},
        {"P.Probe_kind(io.stdout)", "bad argument #1 to 'Probe_kind' (Probe expected, got userdata)"},
        {"P.Probe_kind(K.Vector3(1, 2, 3))", "bad argument #1 to 'Probe_kind' (Probe expected, got Vector3)"},
        {"P.Probe_xOf(p, K.Color(1, 1, 1, 1))", "bad argument #2 to 'Probe_xOf' (Vector3 expected, got Color)"},
        {"P.Probe_keep(p, P.Stranger())", ""},
        {"P.DerivedProbe_extra(p)", "bad argument #1 to 'DerivedProbe_extra' (DerivedProbe expected, got Probe)"},
        {"local q = P.Probe(); P.delete_Probe(q); P.Probe_kind(q)",
            "bad argument #1 to 'Probe_kind' (Probe expected, got null handle)"},
        {"local v = K.Vector3(1, 2, 3); K.delete_Vector3(v); P.Probe_xOf(p, v)",
            "bad argument #2 to 'Probe_xOf' (Vector3 expected, got null handle)"},
        {"P.Probe_scribble(p, nil)", "bad argument #2 to 'Probe_scribble' (userdata expected, got nil)"},
        {"P.Probe_scribble(p, P.Probe_withNull(p)[2])",
            "bad argument #2 to 'Probe_scribble' (ScriptBytes expected, got null handle)"},
    };
    for (const ErrorCase& c : cases) {
        if (c.message[0] == '\0')
            EXPECT_EQ(lua.run(c.code), "") << c.code;
        else
            EXPECT_EQ(lua.errorOf(c.code), c.message) << c.code;
    }
    EXPECT_EQ(
        lua.errorOf("P.Probe_numbers(p, 1)"), "bad argument #2 to 'Probe_numbers' (boolean expected, got number)");
    EXPECT_FALSE(probe->numbersCalled);
}

TEST_F(ScriptBinder, TextBuiltForAnEarlierArgumentIsNotLeakedByALaterError)
{
    // The sanitizer's leak check fails the run if the long text was built before the test of
    // the second argument raised its error.
    std::string text(200, 'x');
    // Lua built as C raises errors with a long jump, which skips C++ destructors. So the arguments
    // have to be tested before a string is made from one of them. The 200 characters are there to
    // force a heap allocation that a leak checker can see.
    EXPECT_EQ(lua.errorOf("P.Probe_greet(p, '" + text + "', 'not a number')"),
        "bad argument #3 to 'Probe_greet' (number expected, got string)");
}

// Optional arguments are tested more loosely than required ones: text that reads as a number
// passes for a number, and a number passes for text.
TEST_F(ScriptBinder, OptionalArgumentsTakeTheirDefaultForAnythingThatFailsTheirTest)
{
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The digits of `Probe_pick` show its three arguments in order, with 7 and 9 as defaults: (1,
    // nil, 3) gives 173, and (1, {}, true) gives 179 as neither value can be a number.
    // `Probe_describe` defaults to true, so nil and 0 both give true and just a real false changes
    // it. In `Probe_greet` the required last number decides whether a '!' follows.
    const std::vector<Case> cases = {
        {"P.Probe_pick(p, 1)", "179"},
        {"P.Probe_pick(p, 1, 2, 3)", "123"},
        {"P.Probe_pick(p, 1, '2', '3')", "123"},
        {"P.Probe_pick(p, 1, nil, 3)", "173"},
        {"P.Probe_pick(p, 1, {}, true)", "179"},
        {"P.Probe_describe(p)", "true"},
        {"P.Probe_describe(p, false)", "false"},
        {"P.Probe_describe(p, nil)", "true"},
        {"P.Probe_describe(p, 0)", "true"},
        {"P.Probe_greet(p, nil, 0)", "'hello world'"},
        {"P.Probe_greet(p, 42, 1)", "'hello 42!'"},
        {"P.Probe_greet(p, 'you', 0)", "'hello you'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua.compare(c.expression, c.expected), "ok") << c.expression;
}

TEST_F(ScriptBinder, OptionalObjectsCountAsAbsentUnlessALiveHandleOfTheirClass)
{
    auto* derived = static_cast<Probe*>(static_cast<Korvid::KorvBase*>(lua.wordOf("d")));
    struct Case {
        const char* argument;
        Probe* kept;
    };
    // A handle of a derived class counts, and so does a borrowed one. Values of the wrong kind or
    // class give null without an error, where a required parameter would raise one.
    const std::vector<Case> cases = {
        {"d", derived},
        {"light", nullptr},
        {"nil", nullptr},
        {"K.Vector3(1, 1, 1)", nullptr},
        {"P.Stranger()", nullptr},
        {"P.Probe_withNull(p)[2]", nullptr},
        {"P.Probe_self(p)", probe},
    };
    for (const Case& c : cases) {
        // Starts from an address that is neither null nor a probe, so that a null afterwards
        // proves the call stored it. The address is compared and not followed.
        probe->kept = reinterpret_cast<Probe*>(&lua);
        ASSERT_EQ(lua.run(std::string("P.Probe_keep(p, ") + c.argument + ")"), "") << c.argument;
        EXPECT_EQ(probe->kept, c.kept) << c.argument;
    }
}

TEST_F(ScriptBinder, NumbersCrossAsRealsOrThirtyTwoBitIntegersAndTextStopsAtZero)
{
    // A 32-bit word with all bits set reads as -1 when it is signed.
    EXPECT_EQ(lua.compare("P.Probe_allBits(p)", "-1"), "ok");
    // 4294967297 is 2^32 + 1, and the low 32 bits of it are 1.
    EXPECT_EQ(lua.compare("P.Probe_low(p, 4294967297)", "1"), "ok");
    EXPECT_EQ(lua.compare("P.Probe_scaled(p, 0.5, 3)", "1.5"), "ok");
    // The doubled backslash reaches Lua as the escape `\0`, so the script's text has five bytes,
    // of which the two before the zero count.
    EXPECT_EQ(lua.compare("P.Probe_measure(p, 'ab\\0cd')", "2"), "ok");
    EXPECT_EQ(lua.compare("P.Probe_withZero(p)", "'ab'"), "ok");
}

// A text stops at its first zero byte; a file's name (the parameter its row notes) crosses whole,
// so that the file layer can refuse it rather than open the file its first bytes name, also when
// it is optional. It is checked as text is.
TEST_F(ScriptBinder, AFileNameCrossesWholeWithItsZeroBytes)
{
    // The two-digit results hold two lengths, the label's first. The label is cut at its zero byte
    // and the path is not, so two equal texts give 2 and 5, that is 25. With the path left out, 23
    // shows a default of three bytes.
    lua.expectAll({
        {"P.Probe_measurePath(p, 'ab\\0cd')", "5"},
        {"P.Probe_measurePath(p, 'abcd')", "4"},
        {"P.Probe_measureLabelledPath(p, 'ab\\0cd', 'ab\\0cd')", "25"},
        {"P.Probe_measureOptionalPath(p, 'ab\\0cd', 'ab\\0cd')", "25"},
        {"P.Probe_measureOptionalPath(p, 'ab')", "23"},
    });
    EXPECT_EQ(lua.errorOf("P.Probe_measurePath(p, 42)"),
        "bad argument #2 to 'Probe_measurePath' (string expected, got number)");
}

// An entry that keeps its texts as data carries them whole both ways; it checks them as text.
TEST_F(ScriptBinder, AWholeTextEntryCarriesZeroBytesBothWays)
{
    // The same five bytes gave 2 through `Probe_measure`; here the zero byte counts like the
    // others.
    EXPECT_EQ(lua.compare("P.Probe_measureWhole(p, 'ab\\0cd')", "5"), "ok");
    EXPECT_EQ(lua.compare("P.Probe_withZeroWhole(p)", "'ab\\0cd'"), "ok");
    EXPECT_EQ(lua.errorOf("P.Probe_measureWhole(p, {})"),
        "bad argument #2 to 'Probe_measureWhole' (string expected, got table)");
}

TEST_F(ScriptBinder, PointerResultsAreBorrowedHandlesOrNilAndPointerVectorsBecomeTables)
{
    // A single null pointer becomes nil, unlike a null inside a vector, which stays in the table
    // as a null handle.
    EXPECT_EQ(lua.compare("P.Probe_nothing(p)", "nil"), "ok");
    EXPECT_EQ(lua.compare("borrowed(P.Probe_self(p))", "true"), "ok");
    EXPECT_EQ(lua.wordOf("P.Probe_self(p)"), static_cast<void*>(static_cast<Korvid::KorvBase*>(probe)));
    EXPECT_EQ(lua.compare("#P.Probe_none(p)", "0"), "ok");
    EXPECT_EQ(lua.compare("type(P.Probe_none(p))", "'table'"), "ok");
    // If the null element became nil, the table would end after its first item and the length
    // would be 1.
    EXPECT_EQ(lua.compare("#P.Probe_withNull(p)", "2"), "ok");
    EXPECT_EQ(lua.wordOf("P.Probe_withNull(p)[1]"), static_cast<void*>(static_cast<Korvid::KorvBase*>(probe)));
    EXPECT_EQ(lua.wordOf("P.Probe_withNull(p)[2]"), nullptr);

    // Each call makes a new handle to the same object. Collecting a hundred of them must leave
    // both of the fixture's probes alive.
    ASSERT_EQ(lua.run("for i = 1, 100 do P.Probe_self(p) end"), "");
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Probe::alive, 2) << "collecting borrowed handles deleted their object";
}

TEST_F(ScriptBinder, VectorsOfValuesCheckTheirArgumentsButNeverCallTheMember)
{
    // `select('#')` tells no result from a nil result, which would count as 1.
    EXPECT_EQ(lua.compare("select('#', P.Probe_numbers(p, true))", "0"), "ok");
    EXPECT_FALSE(probe->numbersCalled);
}

TEST_F(ScriptBinder, DerivedHandlesPassAndVirtualMembersRunTheOverride)
{
    // The call goes through the base class entry, yet gives 2, the derived answer; the plain probe
    // answers 1.
    EXPECT_EQ(lua.compare("P.Probe_kind(d)", "2"), "ok");
    EXPECT_EQ(lua.compare("P.Probe_get_weight(d)", "1"), "ok");
    EXPECT_EQ(lua.compare("P.DerivedProbe_extra(d)", "7"), "ok");
}

TEST_F(ScriptBinder, HandlesPushedAsABaseClassNarrowToTheClassOfTheirObject)
{
    // Probe_self returns a Probe*; for `d` the object is a DerivedProbe.
    EXPECT_EQ(lua.compare("P.DerivedProbe_extra(P.Probe_self(d))", "7"), "ok");
    // Narrowing follows the real object: the same call on the plain probe gives a handle that is
    // still a Probe.
    EXPECT_EQ(lua.errorOf("P.DerivedProbe_extra(P.Probe_self(p))"),
        "bad argument #1 to 'DerivedProbe_extra' (DerivedProbe expected, got Probe)");
}

TEST_F(ScriptBinder, VertexHandlesHoldTheirVector3PartAndAreDeletedOnlyAsVertices)
{
    // The base class entries work on the vertex's own coordinates: y is 5, and the dot product is
    // 4 * 1 + 5 * 0 + 6 * 0 = 4.
    ASSERT_EQ(lua.run("vertex = P.Vertex(4, 5, 6)"), "");
    EXPECT_EQ(lua.compare("K.Vector3_get_y(vertex)", "5"), "ok");
    EXPECT_EQ(lua.compare("K.Vector3_dot(vertex, K.Vector3(1, 0, 0))", "4"), "ok");
    // Other base class entries accept the vertex, but deletion asks for the exact class, so that
    // an object is not destroyed through the wrong type.
    EXPECT_EQ(
        lua.errorOf("K.delete_Vector3(vertex)"), "bad argument #1 to 'delete_Vector3' (Vector3 expected, got Vertex)");
    // The first call empties the handle and the second finds it null and does nothing, although
    // other entries raise an error for a null handle.
    EXPECT_EQ(lua.run("P.delete_Vertex(vertex); P.delete_Vertex(vertex)"), "");
    EXPECT_EQ(lua.wordOf("vertex"), nullptr);
}

TEST_F(ScriptBinder, EngineExceptionsBecomeLuaErrorsAndTheInterpreterGoesOn)
{
    std::string message = lua.run("P.Probe_fail(p)");
    EXPECT_NE(message.find("probe failed"), std::string::npos) << message;
    // Nothing may stay on the Lua stack after the failure, or repeated errors would fill it up.
    EXPECT_EQ(lua_gettop(lua.L), 0);
    EXPECT_EQ(lua.compare("P.Probe_kind(p)", "1"), "ok");
}

TEST_F(ScriptBinder, ValueResultsAreOwnedCopiesThatTheCollectorDeletesOnce)
{
    ASSERT_EQ(lua.run("twin = P.Probe_twin(p)"), "");
    // The metatable tells the collector what to do: a handle with the one registered as
    // 'Probe.Probe' owns its object, while borrowed handles leave theirs alone.
    EXPECT_EQ(lua.compare("debug.getmetatable(twin)", "debug.getregistry()['Probe.Probe']"), "ok");
    EXPECT_NE(lua.wordOf("twin"), static_cast<void*>(static_cast<Korvid::KorvBase*>(probe)));
    // `p`, `d` and the copy. The count returns to 2 once the copy's only name is cleared and the
    // collector has run.
    EXPECT_EQ(Probe::alive, 3);
    lua.run("twin = nil");
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Probe::alive, 2);
    EXPECT_EQ(lua.compare("borrowed(P.Probe_xOf(p, K.Vector3(1, 2, 3)))", "true"), "ok");
}

TEST_F(ScriptBinder, DeleteRunsOnceAndLeavesNothingForTheCollector)
{
    ASSERT_EQ(lua.run("q = P.Probe()"), "");
    EXPECT_EQ(Probe::alive, 3);
    ASSERT_EQ(lua.run("P.delete_Probe(q)"), "");
    EXPECT_EQ(Probe::alive, 2);
    EXPECT_EQ(lua.wordOf("q"), nullptr);
    // The handle was emptied by the first deletion, so neither the second one nor the collector
    // finds an object. A count below 2 afterwards would mean a double deletion.
    ASSERT_EQ(lua.run("P.delete_Probe(q); q = nil"), "");
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Probe::alive, 2);

    // These handles are never given a name, so the next collection takes both objects, and 4
    // becomes 2.
    ASSERT_EQ(lua.run("P.Probe(); P.DerivedProbe()"), "");
    EXPECT_EQ(Probe::alive, 4);
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Probe::alive, 2);
}

TEST_F(ScriptBinder, ClassFieldsAreLiveViewsAndTheirSettersCopy)
{
    // The getter hands out the address of the field itself, so a write through `position` lands in
    // the probe, and a change made in C++ shows in the same handle.
    ASSERT_EQ(lua.run("position = P.Probe_get_position(p); K.Vector3_set_x(position, 5)"), "");
    EXPECT_EQ(probe->position.x, 5);
    EXPECT_EQ(lua.compare("borrowed(position)", "true"), "ok");
    probe->position.y = 8;
    EXPECT_EQ(lua.compare("K.Vector3_get_y(position)", "8"), "ok");

    // `source` changes after the assignment, and the probe must keep the old z of 3. Had the
    // setter kept a link to it, z would be 9.
    ASSERT_EQ(lua.run("source = K.Vector3(1, 2, 3); P.Probe_set_position(p, source); K.Vector3_set_z(source, 9)"), "");
    EXPECT_EQ(probe->position.x, 1);
    EXPECT_EQ(probe->position.z, 3);
    // Unlike scalar fields, a field of a class type does check its value, since there is no
    // default object to copy from a number.
    EXPECT_EQ(lua.errorOf("P.Probe_set_position(p, 1)"),
        "bad argument #2 to 'Probe_set_position' (userdata expected, got number)");
}

TEST_F(ScriptBinder, ScalarFieldSettersTakeAnyValueWithoutError)
{
    struct Case {
        const char* code;
        const char* getter;
        const char* expected;
    };
    // Values are converted the way Lua does it: text that is no number gives 0, 0 is true, and a
    // table gives an empty text. 4294967298 is 2^32 + 2, so the 32-bit count keeps 2. A text field
    // ends at the first zero byte.
    const std::vector<Case> cases = {
        {"P.Probe_set_weight(p, 'abc')", "P.Probe_get_weight(p)", "0"},
        {"P.Probe_set_weight(p, '2.5')", "P.Probe_get_weight(p)", "2.5"},
        {"P.Probe_set_count(p, {})", "P.Probe_get_count(p)", "0"},
        {"P.Probe_set_count(p, 4294967298)", "P.Probe_get_count(p)", "2"},
        {"P.Probe_set_flag(p, 0)", "P.Probe_get_flag(p)", "true"},
        {"P.Probe_set_flag(p, nil)", "P.Probe_get_flag(p)", "false"},
        {"P.Probe_set_label(p, {})", "P.Probe_get_label(p)", "''"},
        {"P.Probe_set_label(p, 42)", "P.Probe_get_label(p)", "'42'"},
        {"P.Probe_set_label(p, 'a\\0b')", "P.Probe_get_label(p)", "'a'"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(lua.run(c.code), "") << c.code;
        EXPECT_EQ(lua.compare(c.getter, c.expected), "ok") << c.code;
    }
    ASSERT_EQ(lua.run("P.Probe_set_ratio(p, 0.1)"), "");
    // The field is a float, so 0.1 comes back as the nearest float widened to double, which
    // differs from Lua's own 0.1. The check is made in C++ because `0.1f` can be written there.
    EXPECT_EQ(lua.number("P.Probe_get_ratio(p)"), static_cast<double>(0.1f));
}

TEST_F(ScriptBinder, CustomEntriesUseTheSameConversions)
{
    // The 2 is the kind reported by the derived probe, so this entry reaches the override as well.
    EXPECT_EQ(lua.compare("P.Probe_labelled(d, 'kind ')", "'kind 2'"), "ok");
    EXPECT_EQ(
        lua.errorOf("P.Probe_labelled(d, 1)"), "bad argument #2 to 'Probe_labelled' (string expected, got number)");
    EXPECT_EQ(lua.errorOf("P.Probe_labelled(P.Stranger(), 'x')"),
        "bad argument #1 to 'Probe_labelled' (Probe expected, got Stranger)");
}

TEST_F(ScriptBinder, RawRealParametersWriteIntoAVectorButNeverIntoOtherObjects)
{
    // The write goes into the vector's own memory, so x changes from 1 to 42 in the script's
    // object.
    ASSERT_EQ(lua.run("v = K.Vector3(1, 2, 3); P.Probe_scribble(p, v)"), "");
    EXPECT_EQ(lua.compare("K.Vector3_get_x(v)", "42"), "ok");
    // The class check comes before the write; with a probe let through, the number would land on
    // top of the object's own data.
    EXPECT_EQ(
        lua.errorOf("P.Probe_scribble(p, p)"), "bad argument #2 to 'Probe_scribble' (ScriptBytes expected, got Probe)");
}

} // namespace
