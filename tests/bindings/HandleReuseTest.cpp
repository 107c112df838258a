// A field read again, or a getter's result of an object that delete_ through any handle deletes,
// gives the handle pushed before while that one still follows its object, and never one that
// stopped following it.

#include "KorvEntity.h"
#include "KorvLuaTestState.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"

#include <gtest/gtest.h>

#include <memory>

using KorvTest::LuaTestState;
namespace Script = Korvid::Script;

namespace {

// Gives the script a borrowed handle of `entity` in the global `name`.
void lendEntity(LuaTestState& lua, const char* name, Korvid::Entity* entity)
{
    Script::pushBorrowed(lua.L, Script::toWord(entity), &Script::scriptClass<Korvid::Entity>);
    lua_setglobal(lua.L, name);
}

TEST(HandleReuse, ReadsOfOneObjectGiveOneHandleUntilItStopsFollowingIt)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("entity, other = K.Entity(), K.Entity()\n"
                      "parent, child = K.ScreenEntity(), K.ScreenEntity(); K.Entity_addChild(parent, child)\n"
                      "position = K.Entity_get_position(entity)\n"
                      "mesh = K.Mesh(1); K.Mesh_addPolygon(mesh, K.Polygon())\n"
                      "polygon = K.Mesh_getPolygon(mesh, 0)"),
        "");
    lua.expectAll({
        {"rawequal(K.Entity_get_position(entity), position)", "true"},
        {"rawequal(K.Entity_get_position(other), position)", "false"},
        {"rawequal(K.Entity_get_scale(entity), position)", "false"},
        {"rawequal(K.Entity_getParentEntity(child), K.Entity_getParentEntity(child))", "true"},
        {"borrowed(K.Entity_getParentEntity(child))", "true"},
        {"rawequal(K.Entity_getParentEntity(child), parent)", "false"},
        {"rawequal(K.Mesh_getPolygon(mesh, 0), polygon)", "false"},
    });
    // Deleting through a borrowed handle of a mesh's polygon only lets go of that handle: every
    // read gives a handle of its own, and the others stay usable.
    ASSERT_EQ(lua.run("K.delete_Polygon(polygon); again = K.Mesh_getPolygon(mesh, 0)"), "");
    EXPECT_EQ(lua.errorOf("K.Polygon_getVertexCount(polygon)"),
        "bad argument #1 to 'Polygon_getVertexCount' (Polygon expected, got null handle)");
    lua.expectAll({
        {"K.Polygon_getVertexCount(again)", "0"},
        {"rawequal(again, polygon)", "false"},
    });
    // A new entity (likely at the freed one's address) gives a view of its own field.
    ASSERT_EQ(lua.run("K.delete_Entity(entity); entity = K.Entity()\n"
                      "K.Vector3_set_x(K.Entity_get_position(entity), 4)"),
        "");
    EXPECT_EQ(lua.errorOf("K.Vector3_get_x(position)"),
        "bad argument #1 to 'Vector3_get_x' (Vector3 expected, got null handle)");
    lua.expectAll({
        {"K.Vector3_get_x(K.Entity_get_position(entity))", "4"},
        {"rawequal(K.Entity_get_position(entity), position)", "false"},
    });
    ASSERT_EQ(lua.run("K.delete_Entity(entity); K.delete_Entity(other)\n"
                      "K.delete_ScreenEntity(parent); K.delete_ScreenEntity(child)\n"
                      "K.delete_Mesh(mesh)"),
        "");
}

TEST(HandleReuse, AFieldGivesItsViewThroughAnyHandleOfItsObjectWhileOthersComeAndGo)
{
    LuaTestState lua;
    // Live views among many of objects that ended: the kept ones are moved together meanwhile.
    ASSERT_EQ(lua.run("parent, child = K.Entity(), K.Entity(); K.Entity_addChild(parent, child)\n"
                      "entities, positions = {}, {}\n"
                      "for i = 1, 600 do\n"
                      "  entities[i] = K.Entity(); positions[i] = K.Entity_get_position(entities[i])\n"
                      "  local gone = K.Entity(); local p = K.Entity_get_position(gone); K.delete_Entity(gone)\n"
                      "end\n"
                      "position = K.Entity_get_position(parent)\n"
                      "for i = 1, 2000 do\n"
                      "  local gone = K.Entity(); local p = K.Entity_get_position(gone); K.delete_Entity(gone)\n"
                      "end\n"
                      "function firstNotReadAgain()\n"
                      "  for i = 1, #entities do\n"
                      "    if not rawequal(K.Entity_get_position(entities[i]), positions[i]) then return i end\n"
                      "  end\n"
                      "  return 0\n"
                      "end"),
        "");
    lua.expectAll({
        {"firstNotReadAgain()", "0"},
        {"rawequal(K.Entity_get_position(parent), position)", "true"},
        {"rawequal(K.Entity_get_position(K.Entity_getParentEntity(child)), position)", "true"},
        {"rawequal(K.Entity_get_scale(K.Entity_getParentEntity(child)), K.Entity_get_scale(parent))", "true"},
    });
    ASSERT_EQ(lua.run("K.Vector3_set_x(K.Entity_get_position(K.Entity_getParentEntity(child)), 5)\n"
                      "K.delete_Entity(entities[1])"),
        "");
    EXPECT_EQ(lua.number("K.Vector3_get_x(position)"), 5);
    EXPECT_EQ(lua.errorOf("K.Vector3_get_x(positions[1])"),
        "bad argument #1 to 'Vector3_get_x' (Vector3 expected, got null handle)");
    ASSERT_EQ(lua.run("table.remove(entities, 1); table.remove(positions, 1)"), "");
    EXPECT_EQ(lua.number("firstNotReadAgain()"), 0);
    ASSERT_EQ(lua.run("for _, e in ipairs(entities) do K.delete_Entity(e) end\n"
                      "K.delete_Entity(child); K.delete_Entity(parent)"),
        "");
}

// Kept views have no collector of their own: the interpreter's end must unlink them from an
// object that lives on, whose end would otherwise write into their freed memory. Views of
// objects that end are swept out of the row of kept views while views that still follow their
// field move up in it: each is still the one pushed for its field, and the interpreter's end
// still unlinks it from where it moved.
TEST(HandleReuse, KeptViewsArePushedAgainAndGoWithTheInterpreterFromAnObjectThatOutlivesIt)
{
    struct Reads {
        const char* name;
        // Leaves the views `position` and `scale` of the lent entity `outer`.
        const char* script;
    };
    const Reads cases[] = {
        {"kept", "position = K.Entity_get_position(outer); scale = K.Entity_get_scale(outer)"},
        {"moved by sweeps",
            "function churn(rounds)\n"
            "  for i = 1, rounds do\n"
            "    local e = K.Entity(); local p = K.Entity_get_position(e); K.delete_Entity(e)\n"
            "  end\n"
            "end\n"
            "churn(100); position = K.Entity_get_position(outer); churn(700)\n"
            "scale = K.Entity_get_scale(outer); churn(700)"},
    };
    for (const Reads& reads : cases) {
        SCOPED_TRACE(reads.name);
        auto outer = std::make_unique<Korvid::Entity>();
        {
            LuaTestState lua;
            lendEntity(lua, "outer", outer.get());
            ASSERT_EQ(lua.run(reads.script), "");
            ASSERT_EQ(lua.run("K.Vector3_set_x(position, 5)"), "");
            lua.expectAll({
                {"rawequal(K.Entity_get_position(outer), position)", "true"},
                {"rawequal(K.Entity_get_scale(outer), scale)", "true"},
                {"K.Vector3_get_x(K.Entity_get_position(outer))", "5"},
            });
        }
        EXPECT_EQ(outer->position.x, 5);
        outer.reset();
    }
}

// A script that takes the row of kept views out of the registry lets it go with its counts,
// which unlink the views first; later reads keep their views in a new row.
TEST(HandleReuse, KeptViewsGoWithARowAScriptTookOutOfTheRegistry)
{
    auto outer = std::make_unique<Korvid::Entity>();
    LuaTestState lua;
    lendEntity(lua, "outer", outer.get());
    ASSERT_EQ(lua.run("position = K.Entity_get_position(outer); scale = K.Entity_get_scale(outer)\n"
                      "local registry = debug.getregistry()\n"
                      "for key, value in pairs(registry) do\n"
                      "  if type(value) == 'table' then\n"
                      "    for _, kept in pairs(value) do\n"
                      "      if rawequal(kept, position) then registry[key] = nil end\n"
                      "    end\n"
                      "  end\n"
                      "end\n"
                      "position, scale = nil, nil; collectgarbage(); collectgarbage()"),
        "");
    lua.expectAll({
        {"rawequal(K.Entity_get_position(outer), K.Entity_get_position(outer))", "true"},
        {"K.Vector3_get_y(K.Entity_get_scale(outer))", "1"},
    });
    outer.reset();
}

TEST(HandleReuse, AHandleThatCameToOwnItsObjectIsNotPushedAgainAsABorrowedOne)
{
    LuaTestState lua;
    auto* entity = new Korvid::Entity();
    for (const char* name : {"first", "again"})
        lendEntity(lua, name, entity);
    lua_getglobal(lua.L, "first");
    Script::attachHandleTable(lua.L, -1, &Script::scriptClass<Korvid::Entity>);
    lua_pop(lua.L, 1);
    lendEntity(lua, "later", entity);
    lua.expectAll({
        {"rawequal(first, again)", "true"},
        {"borrowed(first)", "false"},
        {"borrowed(later)", "true"},
        {"rawequal(later, first)", "false"},
    });
    // The owned handle deletes the entity, which clears the later one.
    ASSERT_EQ(lua.run("K.delete_Entity(first)"), "");
    EXPECT_EQ(lua.errorOf("K.Entity_getNumChildren(later)"),
        "bad argument #1 to 'Entity_getNumChildren' (Entity expected, got null handle)");
}

TEST(HandleReuse, HandlesOfEndedObjectsAreNotKeptForLong)
{
    LuaTestState lua;
    // Each round leaves a handle and a view of objects that ended; kept, they would take some
    // hundred bytes a round.
    ASSERT_EQ(lua.run("function churn(rounds)\n"
                      "  for i = 1, rounds do\n"
                      "    local parent, child = K.Entity(), K.Entity(); K.Entity_addChild(parent, child)\n"
                      "    local up, position = K.Entity_getParentEntity(child), K.Entity_get_position(parent)\n"
                      "    K.delete_Entity(child); K.delete_Entity(parent)\n"
                      "  end\n"
                      "  collectgarbage(); collectgarbage()\n"
                      "  return collectgarbage('count')\n"
                      "end\n"
                      "before = churn(1000)"),
        "");
    EXPECT_LT(lua.number("churn(20000) - before"), 256) << "kilobytes more after 20000 rounds";
}

} // namespace
