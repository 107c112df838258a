// Script handles follow the life of their objects: an object the engine deletes clears every
// handle of it and every view into it, and deliveries survive what their handlers delete.

#include "../ui/WidgetHarness.h"
#include "KorvLuaTestState.h"
#include "KorvScreen.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"

#include <gtest/gtest.h>

#include <string>

using namespace Korvid;

namespace {

// A script on the widget world's screen, known to it as `screen`.
class HandleLife : public KorvTest::WidgetTest {
protected:
    // A fatal failure in here keeps the test body from running, so each test can rely on both
    // `screen` and the short name `U` for the `UI` table.
    void SetUp() override
    {
        // The handle is borrowed because the world keeps the screen: collecting or closing the
        // script must not delete it.
        Script::pushBorrowed(lua.L, Script::toWord<Screen>(world.screen.get()), &Script::scriptClass<Screen>);
        lua_setglobal(lua.L, "screen");
        ASSERT_EQ(lua.run("U = UI"), "");
    }

    // Collects until nothing more goes.
    void collect() { ASSERT_EQ(lua.run("collectgarbage('collect'); collectgarbage('collect')"), ""); }

    // As a member of the derived fixture this is destroyed before the inherited world, so the
    // interpreter closes while the screen it borrowed still exists.
    KorvTest::LuaTestState lua;
};

// The room owns its children, so deleting it also deletes the window and the shape, although the
// script created both and still holds their handles. The room is taken off the screen first, so
// the screen is not left with a deleted child.
TEST_F(HandleLife, HandlesOfAnObjectTheEngineDeletedAreClearedAndCollectNothing)
{
    ASSERT_EQ(
        lua.run("room = K.ScreenEntity(); K.Entity_set_ownsChildren(room, true); K.Screen_addChild(screen, room)\n"
                "window = U.UIWindow('extra', 200, 100); K.Entity_addChild(room, window)\n"
                "shape = K.ScreenShape(1, 10, 10); K.Entity_addChild(room, shape)\n"
                "again = K.Entity_getChildAtIndex(room, 1)\n"
                "K.Screen_removeChild(screen, room); K.delete_Entity(room)"),
        "");
    EXPECT_EQ(lua.errorOf("U.UIElement_Resize(window, 10, 10)"),
        "bad argument #1 to 'UIElement_Resize' (UIElement expected, got null handle)");
    // `again` was read from index 1, behind the window at 0, so it is a second handle of the
    // shape. Its null shows that clearing reaches handles from getters as well as the one the
    // constructor returned.
    EXPECT_EQ(lua.errorOf("K.Entity_getNumChildren(again)"),
        "bad argument #1 to 'Entity_getNumChildren' (Entity expected, got null handle)");
    // Dropping the last references lets the collector finalize the handles; one that still held
    // its object would delete it a second time here.
    EXPECT_EQ(lua.run("window, shape, again = nil, nil, nil"), "");
    collect();
}

// The node is made by the tree and held through two handles, one from the call that added it and
// one read back by index. Both are checked only after the world has stepped, and both must be null
// by then.
TEST_F(HandleLife, HandlesOfATreeNodeItsTreeRemovedAreClearedAndCollectNothing)
{
    ASSERT_EQ(lua.run("tree = U.UITree('icon.png', 'root', 200)\n"
                      "node = U.UITree_addTreeChild(tree, 'icon.png', 'leaf')\n"
                      "again = U.UITree_getTreeChild(tree, 0)\n"
                      "U.UITree_removeTreeChild(tree, node)"),
        "");
    world.step(2);
    EXPECT_EQ(lua.errorOf("U.UITree_getLabelText(node)"),
        "bad argument #1 to 'UITree_getLabelText' (UITree expected, got null handle)");
    EXPECT_EQ(lua.errorOf("U.UITree_setLabelText(again, 'x')"),
        "bad argument #1 to 'UITree_setLabelText' (UITree expected, got null handle)");
    EXPECT_EQ(lua.compare("U.UITree_getNumTreeChildren(tree)", "0"), "ok");
    ASSERT_EQ(lua.run("node, again = nil, nil"), "");
    collect();
    EXPECT_EQ(lua.run("U.delete_UITree(tree)"), "");
}

// A view points into its entity, so it has no object of its own to delete. The refused call must
// leave it working, which the read of y = 2 checks before the entity goes and takes the view with
// it.
TEST_F(HandleLife, FieldViewsCannotBeDeletedAndAreClearedWithTheirOwner)
{
    ASSERT_EQ(lua.run("entity = K.Entity(); K.Entity_setPosition(entity, 1, 2, 3)\n"
                      "position = K.Entity_get_position(entity)\n"
                      "owned = K.Vector3(1, 2, 3)"),
        "");
    EXPECT_EQ(lua.errorOf("K.delete_Vector3(position)"),
        "bad argument #1 to 'delete_Vector3' (Vector3 expected, got field of another object)");
    EXPECT_EQ(lua.compare("K.Vector3_get_y(position)", "2"), "ok");
    ASSERT_EQ(lua.run("K.delete_Entity(entity)"), "");
    EXPECT_EQ(lua.errorOf("K.Vector3_get_y(position)"),
        "bad argument #1 to 'Vector3_get_y' (Vector3 expected, got null handle)");
    // The same entry accepts `owned`, so the refusal above depends on the kind of handle and not
    // on the class.
    ASSERT_EQ(lua.run("K.delete_Vector3(owned); position = nil"), "");
    collect();
}

// The tween writes to the position inside the shape, not to an object of its own. It runs for four
// steps, then the shape is deleted and four more steps follow, which would write into freed memory
// if the tween kept its target.
TEST_F(HandleLife, ATweenStopsWhenTheObjectItsTargetLiesInEnds)
{
    ASSERT_EQ(lua.run("shape = K.ScreenShape(1, 10, 10)\n"
                      "tween = K.Tween(K.Entity_get_position(shape), 0, 0, 100, 1)"),
        "");
    world.step(4);
    ASSERT_EQ(lua.run("K.delete_ScreenEntity(shape)"), "");
    world.step(4);
    // Not complete means the tween was stopped short of its end; its own object lives on and is
    // the script's to delete.
    EXPECT_EQ(lua.compare("K.Tween_isComplete(tween)", "false"), "ok");
    ASSERT_EQ(lua.run("K.delete_Tween(tween)"), "");
}

// On `board`, 'first' deletes 'third' while the delivery is under way, so 'third' must be skipped
// and 'fourth' still reached. On `clicked`, 'second' deletes the dispatcher itself, so the
// delivery must end there without calling 'fourth'.
TEST_F(HandleLife, DeliverySurvivesAHandlerDeletingAnotherHandlerOrTheDispatcher)
{
    ASSERT_EQ(lua.run("calls = {}\n"
                      "function __handleEvent(object)\n"
                      "  calls[#calls + 1] = object.name\n"
                      "  if object.name == 'first' then K.delete_EventHandler(third.__ptr) end\n"
                      "  if object.name == 'second' then K.delete_Entity(clicked) end\n"
                      "end\n"
                      "board, clicked = K.Entity(), K.Entity()\n"
                      "for _, name in ipairs({'first', 'second', 'third', 'fourth'}) do\n"
                      "  local object = {name = name}; object.__ptr = K.EventHandler(object); _G[name] = object\n"
                      "end\n"
                      "for _, name in ipairs({'first', 'third', 'fourth'}) do\n"
                      "  K.EventDispatcher_addEventListener(board, _G[name].__ptr, 1024)\n"
                      "end\n"
                      "for _, name in ipairs({'second', 'third', 'fourth'}) do\n"
                      "  K.EventDispatcher_addEventListener(clicked, _G[name].__ptr, 1024)\n"
                      "end"),
        "");
    ASSERT_EQ(lua.run("K.EventDispatcher_dispatchEvent(board, K.Event(), 1024)"), "");
    EXPECT_EQ(lua.compare("table.concat(calls, ',')", "'first,fourth'"), "ok");
    ASSERT_EQ(lua.run("calls = {}; K.EventDispatcher_dispatchEvent(clicked, K.Event(), 1024)"), "");
    EXPECT_EQ(lua.compare("table.concat(calls, ',')", "'second'"), "ok");
    EXPECT_EQ(lua.errorOf("K.Entity_getNumChildren(clicked)"),
        "bad argument #1 to 'Entity_getNumChildren' (Entity expected, got null handle)");
    // 'third' and `clicked` are missing here because the handlers already deleted them.
    ASSERT_EQ(
        lua.run("K.delete_Entity(board)\n"
                "for _, name in ipairs({'first', 'second', 'fourth'}) do K.delete_EventHandler(_G[name].__ptr) end"),
        "");
}

} // namespace
