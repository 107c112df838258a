/*
 * Drives the entity bindings from Lua and checks what scripts see: tree building, ownership, field
 * access, composed transforms, tags and argument errors. The fixture builds a small tree as Lua
 * globals in its own state, and each test body changes that tree with run() and reads it back
 * through expectAll() or compare(). Globals persist between those calls, so later snippets depend
 * on earlier ones. Ownership decides cleanup: whatever is still attached goes with the parent in
 * TearDown, while a detached or never attached entity is deleted by the test that made it so.
 */
#include "KorvLuaTestState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using KorvTest::LuaTestState;

namespace {

// A parent that owns two children, deleted with it at the end of each test.
class ScriptEntity : public testing::Test {
protected:
    void SetUp() override
    {
        // The children are attached through two different calls, and both must append: a lands at
        // index 0 and b at index 1. A failed ASSERT here makes googletest skip the test body.
        ASSERT_EQ(lua.run("parent = K.Entity(); K.Entity_set_ownsChildren(parent, true)\n"
                          "a, b = K.Entity(), K.Entity()\n"
                          "K.Entity_addChild(parent, a); K.Entity_addEntity(parent, b)"),
            "");
    }

    // Runs even after a failed test body, so tests must leave the global parent alive and must not
    // delete it themselves.
    void TearDown() override { EXPECT_EQ(lua.run("K.delete_Entity(parent)"), ""); }

    LuaTestState lua;
};

TEST_F(ScriptEntity, FreshEntityHasNoParentChildrenOrTags)
{
    ASSERT_EQ(lua.run("fresh = K.Entity()"), "");
    lua.expectAll({
        {"K.Entity_getParentEntity(fresh)", "nil"},
        {"K.Entity_getNumChildren(fresh)", "0"},
        {"K.Entity_getNumTags(fresh)", "0"},
        {"K.Entity_get_ownsChildren(fresh)", "false"},
        {"K.Entity_get_visible(fresh)", "true"},
        {"K.Vector3_get_x(K.Entity_get_scale(fresh))", "1"},
    });
    // Never attached to the parent, so TearDown would not reach it.
    ASSERT_EQ(lua.run("K.delete_Entity(fresh)"), "");
}

TEST_F(ScriptEntity, ChildrenAreListedInOrderAndIndicesOutOfRangeGiveNil)
{
    // Two children make 0 and 1 the valid indices; 2 and -1 probe just past either end. A missing
    // child reads as nil, but a missing tag reads as a string.
    lua.expectAll({
        {"K.Entity_getNumChildren(parent)", "2"},
        {"K.Entity_getChildAtIndex(parent, 0) ~= nil", "true"},
        {"K.Entity_getParentEntity(a) ~= nil", "true"},
        {"K.Entity_getChildAtIndex(parent, 2)", "nil"},
        {"K.Entity_getChildAtIndex(parent, -1)", "nil"},
        {"K.Entity_getTagAtIndex(parent, 0)", "''"},
    });
    // Removing a shifts b from index 1 to index 0, which the id 'door' then proves.
    ASSERT_EQ(lua.run("K.Entity_set_id(b, 'door'); K.Entity_removeChild(parent, a)"), "");
    lua.expectAll({
        {"K.Entity_getNumChildren(parent)", "1"},
        {"K.Entity_get_id(K.Entity_getChildAtIndex(parent, 0))", "'door'"},
        {"K.Entity_get_id(K.Entity_getEntityById(parent, 'door', false))", "'door'"},
        {"K.Entity_getEntityById(parent, 'window', true)", "nil"},
    });
    // Removal ended the parent's ownership of a, so it has to be deleted here.
    ASSERT_EQ(lua.run("K.delete_Entity(a)"), "");
}

TEST_F(ScriptEntity, DeletingAListedChildTakesItOutOfItsParentFirst)
{
    // The second delete goes through the same, already used handle and must pass without an error.
    ASSERT_EQ(lua.run("K.delete_Entity(a); K.delete_Entity(a)"), "");
    lua.expectAll({
        {"K.Entity_getNumChildren(parent)", "1"},
        {"K.Entity_getChildAtIndex(parent, 1)", "nil"},
    });
    // Dropping the handle of a listed child deletes nothing: the parent still owns it.
    ASSERT_EQ(lua.run("b = nil; collectgarbage(); collectgarbage()"), "");
    EXPECT_EQ(lua.compare("K.Entity_getNumChildren(parent)", "1"), "ok");
}

TEST_F(ScriptEntity, FieldViewsAreLiveAndMemberResultsAreCopies)
{
    // The write to view reaches the entity, so x becomes 5; the write to copy does not, so y stays
    // 0. Rotation and colour are written through temporary views in the same way.
    ASSERT_EQ(lua.run("view = K.Entity_get_position(a)\n"
                      "K.Vector3_set_x(view, 5)\n"
                      "copy = K.Entity_getPosition(a); K.Vector3_set_y(copy, 9)\n"
                      "K.Rotation_set_roll(K.Entity_get_rotation(a), 30)\n"
                      "K.Color_set_g(K.Entity_get_color(a), 0.5)\n"
                      "K.Entity_set_scale(a, K.Vector3(2, 3, 4))"),
        "");
    lua.expectAll({
        {"K.Vector3_get_x(K.Entity_getPosition(a))", "5"},
        {"K.Vector3_get_y(K.Entity_getPosition(a))", "0"},
        {"K.Entity_getRoll(a)", "30"},
        {"K.Color_get_g(K.Entity_getCombinedColor(a))", "0.5"},
        {"K.Vector3_get_z(K.Entity_getScale(a))", "4"},
    });
    // The matrices pick up writes made through views once brought up to date.
    ASSERT_EQ(lua.run("K.Entity_updateEntityMatrix(a)"), "");
    EXPECT_EQ(lua.compare("K.Vector3_get_x(K.Matrix4_getPosition(K.Entity_getTransformMatrix(a)))", "5"), "ok");
}

TEST_F(ScriptEntity, MovesTurnsAndColoursComposeThroughTheParent)
{
    // The parent is neither turned nor scaled, so positions simply add: 10 + (1 + 1) = 12. Yaw
    // accumulates to 45 + 45 = 90. Colours multiply per channel: red 0.5 * 255/255 = 0.5, green 1
    // * 0 = 0.
    ASSERT_EQ(lua.run("K.Entity_setPosition(parent, 10, 0, 0)\n"
                      "K.Entity_setPosition(a, 1, 2, 3); K.Entity_Translate(a, 1, 0, 0)\n"
                      "K.Entity_setYaw(a, 45); K.Entity_Yaw(a, 45)\n"
                      "K.Entity_setColor(parent, 0.5, 1, 1, 1); K.Entity_setColorInt(a, 255, 0, 255, 255)\n"
                      "K.Entity_setRotationQuat(b, 1, 0, 0, 0)"),
        "");
    lua.expectAll({
        {"K.Vector3_get_x(K.Entity_getCombinedPosition(a))", "12"},
        {"K.Entity_getYaw(a)", "90"},
        {"K.Color_get_r(K.Entity_getCombinedColor(a))", "0.5"},
        {"K.Color_get_g(K.Entity_getCombinedColor(a))", "0"},
        {"K.Quaternion_get_w(K.Entity_getRotationQuat(b))", "1"},
        {"K.Vector3_get_x(K.Matrix4_getPosition(K.Entity_getConcatenatedMatrix(a)))", "12"},
    });
}

TEST_F(ScriptEntity, TagsAndPropertiesAreFoundAsSet)
{
    // The repeated tag is kept twice on a, giving a count of 2, yet the search lists a once.
    ASSERT_EQ(lua.run("K.Entity_addTag(a, 'enemy'); K.Entity_addTag(a, 'enemy'); K.Entity_addTag(b, 'door')\n"
                      "K.Entity_setEntityProp(a, 'speed', '3')\n"
                      "found = K.Entity_getEntitiesByTag(parent, 'enemy', false)"),
        "");
    // Tag matching is case sensitive, and an unset property reads as the text 'null', not as nil.
    lua.expectAll({
        {"K.Entity_getNumTags(a)", "2"},
        {"K.Entity_getTagAtIndex(a, 1)", "'enemy'"},
        {"K.Entity_hasTag(a, 'enemy')", "true"},
        {"K.Entity_hasTag(a, 'Enemy')", "false"},
        {"#found", "1"},
        {"#K.Entity_getEntitiesByTag(parent, 'nothing', true)", "0"},
        {"K.Entity_getEntityProp(a, 'speed')", "'3'"},
        {"K.Entity_getEntityProp(a, 'never')", "'null'"},
    });
    // The type is set as a number but reads back as the string '12'.
    ASSERT_EQ(lua.run("K.Entity_clearTags(a); K.Entity_set_custEntityType(a, 12)"), "");
    lua.expectAll({{"K.Entity_getNumTags(a)", "0"}, {"K.Entity_get_custEntityType(a)", "'12'"}});
}

TEST(ScriptRotation, StartsAtZeroAndIsDeletedOnce)
{
    LuaTestState lua;
    lua.expectAll({{"K.Rotation_get_pitch(K.Rotation()) + K.Rotation_get_yaw(K.Rotation())"
                    " + K.Rotation_get_roll(K.Rotation())",
        "0"}});
    ASSERT_EQ(lua.run("r = K.Rotation(); K.delete_Rotation(r); collectgarbage()"), "");
    // The Lua variable still holds its handle after the delete, but the handle no longer refers to
    // an object.
    EXPECT_EQ(lua.wordOf("r"), nullptr);
    // Collecting the emptied handle must not delete the rotation a second time.
    EXPECT_EQ(lua.run("r = nil; collectgarbage()"), "");
}

TEST(ScriptEntityErrors, WrongArgumentsRaiseTheStandardError)
{
    LuaTestState lua;
    // Both arguments have the wrong class; the error names the first.
    EXPECT_EQ(lua.errorOf("K.Entity_addChild(K.Vector3(0, 0, 0), K.Vector3(0, 0, 0))"),
        "bad argument #1 to 'Entity_addChild' (Entity expected, got Vector3)");
    EXPECT_EQ(lua.errorOf("K.Entity_setPosition(K.Rotation(), 1, 2, 3)"),
        "bad argument #1 to 'Entity_setPosition' (Entity expected, got Rotation)");
}

} // namespace
