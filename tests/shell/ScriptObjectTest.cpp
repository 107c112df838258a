// Script arrays and the bridge's operations on script objects.
#include "BridgeLua.h"
#include "KorvEntity.h"
#include "KorvScriptClass.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"
#include "bridge.h"
#include "scriptarray.h"

#include <gtest/gtest.h>

namespace {

using KorvTest::BridgeLua;

// Reading past either end must not fail. Each array type gives its own empty value instead: 0, an
// empty string or null. The index equal to size() is the nearest one out of range, so it is tried
// on all three types.
TEST(ScriptArrays, GetOutsideTheRangeGivesTheEmptyValue)
{
    NumberArray numbers;
    StringArray texts;
    EntityArray entities;
    Korvid::Entity entity;
    numbers.push_back(2.5);
    texts.push_back(Korvid::String("one"));
    entities.push_back(&entity);
    EXPECT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers.get(0), 2.5);
    EXPECT_EQ(numbers.get(-1), 0);
    EXPECT_EQ(numbers.get(1), 0);
    EXPECT_EQ(texts.get(0), Korvid::String("one"));
    EXPECT_EQ(texts.get(texts.size()), Korvid::String());
    EXPECT_EQ(entities.get(0), &entity);
    EXPECT_EQ(entities.get(entities.size()), nullptr);
}

// The object id belongs to the handle under __ptr and not to the table around it, so two tables
// sharing one __ptr give equal ids.
TEST(ScriptObjects, HandlesCanBeReleasedAndIdentified)
{
    BridgeLua lua;
    EXPECT_EQ(lua.run("v = {__ptr = K.Vector3(1, 2, 3)} id = bridge:bindingId(v)"), "");
    EXPECT_EQ(lua.eval("type(id)"), "userdata");
    EXPECT_EQ(lua.eval("id == bridge:bindingId({__ptr = v.__ptr})"), "true");
    lua_getglobal(lua.L, "v");
    lua_getfield(lua.L, -1, "__ptr");
    // The word has to be read before gcoptout, which clears it in the handle. After that call this
    // pointer is the test's one way to reach the vector.
    void* word = Korvid::Script::toHandle(lua.L, -1)->word;
    lua_pop(lua.L, 2);
    EXPECT_EQ(lua.run("bridge:gcoptout(v)"), "");
    // The id can still be had after the release, although the handle's word is null by then.
    EXPECT_EQ(lua.eval("bridge:bindingId(v) == nil"), "false");
    lua_getglobal(lua.L, "v");
    lua_getfield(lua.L, -1, "__ptr");
    EXPECT_EQ(Korvid::Script::toHandle(lua.L, -1)->word, nullptr) << "the collector no longer deletes it";
    lua_pop(lua.L, 2);
    // Once opted out, the vector is no longer deleted by the collector, so the test deletes it.
    delete Korvid::Script::fromWord<Korvid::Vector3>(word);

    EXPECT_NE(lua.run("bridge:gcoptout(3)").find("bad argument #1"), std::string::npos);
    EXPECT_NE(lua.run("bridge:bindingId({__ptr = 'text'})").find("bad argument"), std::string::npos);
    EXPECT_NE(lua.run("bridge:gcoptout({})").find("bad argument"), std::string::npos);
    // io.stdout is a userdata but no bridge handle. Writing to it afterwards raises a Lua error if
    // the call cleared its contents, and run would then return that error.
    EXPECT_EQ(lua.run("bridge:gcoptout({__ptr = io.stdout}) io.stdout:write('')"), "") << "other userdata stay whole";
}

TEST(ScriptObjects, OperationsOnObjectsAlsoTakeTheHandleItself)
{
    BridgeLua lua;
    EXPECT_EQ(lua.run("h = K.Vector3(1, 2, 3)"), "");
    EXPECT_EQ(lua.eval("bridge:bindingId(h) == bridge:bindingId({__ptr = h})"), "true");
    // next() of an empty table is nil, so this expects a table without entries and not a nil
    // result.
    EXPECT_EQ(lua.eval("next(bridge:getChildAtScreenPosition(h, 1, 2))"), "nil");
    lua_getglobal(lua.L, "h");
    void* word = Korvid::Script::toHandle(lua.L, -1)->word;
    lua_pop(lua.L, 1);
    EXPECT_EQ(lua.run("bridge:gcoptout(h)"), "");
    lua_getglobal(lua.L, "h");
    EXPECT_EQ(Korvid::Script::toHandle(lua.L, -1)->word, nullptr) << "the collector no longer deletes it";
    lua_pop(lua.L, 1);
    delete Korvid::Script::fromWord<Korvid::Vector3>(word);
    EXPECT_NE(lua.run("bridge:bindingId(io.stdout)").find("bad argument #1"), std::string::npos);
}

TEST(ScriptObjects, TestOperationsCheckTheirArguments)
{
    BridgeLua lua;
    EXPECT_EQ(lua.eval("bridge:luaTestAddOne(41)"), "42");
    EXPECT_NE(lua.run("bridge:luaTestAddOne('x')").find("bad argument"), std::string::npos);
    EXPECT_EQ(lua.eval("next(bridge:getChildAtScreenPosition({}, 1, 2))"), "nil");
    // The bridge itself is not counted among the arguments: the table is #1, the 1 is #2, and the
    // absent second coordinate is therefore reported as #3.
    EXPECT_NE(lua.run("bridge:getChildAtScreenPosition({}, 1)").find("bad argument #3"), std::string::npos);
    EXPECT_NE(lua.run("bridge:getChildAtScreenPosition(1, 1, 2)").find("bad argument #1"), std::string::npos);
}

} // namespace
