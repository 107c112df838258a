// Every handle looks its methods up in its class's method table, and every entry that takes a
// handle also takes a script object holding one in "__ptr".

#include "KorvLuaTestState.h"

#include <gtest/gtest.h>

#include <string>

using KorvTest::LuaTestState;

namespace {

// Each class's method table, as the class library fills it.
const char* const kMethodTables = R"lua(
methods = debug.getregistry()["Korvid.methods"]
methods.Vector3.sum = function(v) return K.Vector3_get_x(v) + K.Vector3_get_y(v) + K.Vector3_get_z(v) end
methods.Entity.kind = function() return 'entity' end
methods.ScreenShape.kind = function() return 'shape' end
)lua";

// The field's sum is 4 + 5 + 6 = 15, read through a view into the entity. Metatables are fetched
// with debug.getmetatable because plain getmetatable gives false for handles. Two owned vectors
// share one metatable, so it belongs to the class and not to the single handle.
TEST(HandleMethods, OwnedBorrowedAndFieldHandlesIndexTheirClassMethods)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run(kMethodTables), "");
    ASSERT_EQ(lua.run("owned = K.Vector3(1, 2, 3)\n"
                      "entity = K.Entity(); K.Entity_setPosition(entity, 4, 5, 6)\n"
                      "field = K.Entity_get_position(entity)"),
        "");
    lua.expectAll({
        {"owned:sum()", "6"},
        {"field:sum()", "15"},
        {"entity:kind()", "'entity'"},
        {"debug.getmetatable(owned).__index == methods.Vector3", "true"},
        {"debug.getmetatable(field).__index == methods.Vector3", "true"},
        {"debug.getmetatable(K.Vector3(0, 0, 0)) == debug.getmetatable(owned)", "true"},
    });
    ASSERT_EQ(lua.run("K.delete_Entity(entity)"), "");
}

// Deleting swaps what the handle can do: `__index` still leads to the class's methods, but `__gc`
// is gone, so the collector has nothing to run for it.
TEST(HandleMethods, AHandleDeletedThroughStillIndexesItsMethodsAndLeavesNothingToFinalize)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run(kMethodTables), "");
    ASSERT_EQ(lua.run("entity = K.Entity(); K.delete_Entity(entity)\n"
                      "value = K.Vector3(1, 2, 3); K.delete_Vector3(value)"),
        "");
    lua.expectAll({
        {"entity:kind()", "'entity'"},
        {"debug.getmetatable(entity).__index == methods.Entity", "true"},
        {"debug.getmetatable(entity).__gc", "nil"},
        {"debug.getmetatable(value).__gc", "nil"},
    });
    // The method is still found; the error comes from the first call inside it, which is given the
    // null handle.
    EXPECT_EQ(lua.errorOf("value:sum()"), "bad argument #1 to 'Vector3_get_x' (Vector3 expected, got null handle)");
    // Deleting through a handle that is already null raises no error.
    EXPECT_EQ(lua.run("K.delete_Entity(entity); entity, value = nil, nil; collectgarbage()"), "");
}

// The child is read through an Entity getter, yet its handle must carry the ScreenShape methods:
// kind() gives 'shape', not 'entity', and an entry that is only for shapes accepts it.
TEST(HandleMethods, ABaseClassResultIsPushedAsTheObjectsOwnClass)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run(kMethodTables), "");
    ASSERT_EQ(lua.run("parent = K.Entity(); K.Entity_set_ownsChildren(parent, true)\n"
                      "K.Entity_addChild(parent, K.ScreenShape(1, 30, 20))\n"
                      "child = K.Entity_getChildAtIndex(parent, 0)"),
        "");
    lua.expectAll({
        {"child:kind()", "'shape'"},
        {"debug.getmetatable(child).__index == methods.ScreenShape", "true"},
        {"K.ScreenShape_get_strokeEnabled(child)", "false"},
    });
    // The parent owns the shape, so the script deletes only the parent.
    ASSERT_EQ(lua.run("K.delete_Entity(parent)"), "");
}

// Tables holding a handle in `__ptr` are passed in every argument position tried here, including
// the deleting entries.
TEST(HandleMethods, ScriptObjectsStandForTheirHandles)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("v = {__ptr = K.Vector3(1, 2, 3)}; w = {__ptr = K.Vector3(4, 5, 6)}\n"
                      "parent = {__ptr = K.Entity()}; child = {__ptr = K.Entity()}"),
        "");
    // The dot product is 1*4 + 2*5 + 3*6 = 32 and the cross product's x is 2*6 - 3*5 = -3.
    // Entity_addChild gives no result, so `or` goes on to the count of children.
    lua.expectAll({
        {"K.Vector3_get_y(v)", "2"},
        {"K.Vector3_dot(v, w)", "32"},
        {"K.Vector3_get_x(K.Vector3_crossProduct(v, w))", "-3"},
        {"K.Entity_addChild(parent, child) or K.Entity_getNumChildren(parent)", "1"},
        {"K.Entity_getParentEntity(child) ~= nil", "true"},
        {"type(v) .. type(v.__ptr)", "'tableuserdata'"},
    });
    // The child is detached before both entities are deleted one by one.
    ASSERT_EQ(
        lua.run("K.Vector3_set(v, 7, 8, 9); K.Entity_set_position(parent, v); K.Entity_removeChild(parent, child)"),
        "");
    EXPECT_EQ(lua.compare("K.Vector3_get_x(K.Entity_get_position(parent))", "7"), "ok");
    ASSERT_EQ(lua.run("K.delete_Vector3(v); K.delete_Entity(parent); K.delete_Entity(child)"), "");
    // Deleting through the table cleared the handle inside it, so the table still holds a handle,
    // but a null one.
    EXPECT_EQ(
        lua.errorOf("K.Vector3_get_x(v)"), "bad argument #1 to 'Vector3_get_x' (Vector3 expected, got null handle)");
    // A table without `__ptr`, or with something other than a handle in it, is reported as a plain
    // table.
    EXPECT_EQ(lua.errorOf("K.Vector3_get_x({})"), "bad argument #1 to 'Vector3_get_x' (userdata expected, got table)");
    EXPECT_EQ(lua.errorOf("K.Vector3_get_x({__ptr = 1})"),
        "bad argument #1 to 'Vector3_get_x' (userdata expected, got table)");
    // With a real handle of the wrong class, the error names the class of the handle inside, not
    // the table around it.
    EXPECT_EQ(lua.errorOf("K.Vector3_dot(w, {__ptr = K.Color(1, 1, 1, 1)})"),
        "bad argument #2 to 'Vector3_dot' (Vector3 expected, got Color)");
}

} // namespace
