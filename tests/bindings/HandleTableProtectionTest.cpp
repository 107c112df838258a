// A script cannot read or change the tables the engine gives its handles, and a collector
// frees only handles of its own class: what a script tries on them leaves the objects it
// made, their values and their deletion as they were.

#include "KorvLuaTestState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using KorvTest::LuaTestState;
using testing::HasSubstr;

namespace {

struct Attempt {
    const char* script;
    // A part of the error the script raises; empty when it runs through.
    const char* error;
};

// A parent that deletes its children, a child the script owns, a value and an entity.
const char* const kObjects = "parent = K.ScreenEntity(); K.Entity_set_ownsChildren(parent, true)\n"
                             "child = K.ScreenEntity(); K.Entity_setPosition(child, 7, 0, 0)\n"
                             "K.Entity_addChild(parent, child)\n"
                             "v = K.Vector3(1, 2, 3); e = K.ScreenEntity()";

TEST(HandleTableProtection, ScriptsNeitherReadNorChangeHandleTables)
{
    const Attempt attempts[] = {
        {"getmetatable(child).__gc = nil", "attempt to index a boolean value"},
        {"getmetatable(v).__gc = getmetatable(e).__gc", "attempt to index a boolean value"},
        {"rawset(getmetatable(child), '__gc', nil)", "bad argument #1 to 'rawset' (table expected, got boolean)"},
        {"setmetatable(v, {})", "bad argument #1 to 'setmetatable' (table expected, got userdata)"},
        // Owned, borrowed and kept handles and a field's view give false.
        {"for _, h in ipairs({v, e, child, K.Entity_getParentEntity(child), K.Entity_get_position(e),\n"
         "    K.Entity_getChildAtIndex(parent, 0)}) do\n"
         "  if getmetatable(h) ~= false then error('getmetatable gave ' .. tostring(getmetatable(h))) end\n"
         "end",
            ""},
        // Given a value, the collector of the entity's class deletes nothing.
        {"debug.getmetatable(e).__gc(v)", ""},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.script);
        LuaTestState lua;
        ASSERT_EQ(lua.run(kObjects), "");
        const std::string error = lua.run(attempt.script);
        if (*attempt.error)
            EXPECT_THAT(error, HasSubstr(attempt.error));
        else
            EXPECT_EQ(error, "");
        ASSERT_EQ(lua.run("x = K.Vector3_get_x(v); v, child = nil, nil; collectgarbage(); collectgarbage()"), "");
        // The child the script let go of stays with its parent, which deletes it.
        lua.expectAll({
            {"x", "1"},
            {"K.Entity_getNumChildren(parent)", "1"},
            {"K.Vector3_get_x(K.Entity_getPosition(K.Entity_getChildAtIndex(parent, 0)))", "7"},
        });
        EXPECT_EQ(lua.run("K.delete_ScreenEntity(parent); K.delete_ScreenEntity(e)"), "");
    }
}

} // namespace
