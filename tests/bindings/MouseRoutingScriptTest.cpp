// Mouse input routed through a script screen whose handlers delete what the mouse reached.

#include "KorvLuaTestState.h"
#include "KorvTestCore.h"

#include <gtest/gtest.h>

#include <string>

using KorvTest::LuaTestState;

namespace {

// A screen holding a 200 x 200 panel at (100, 100) that owns two 20 x 20 shapes at its
// centre, `sibling` below `button`; every mouse event any of them (or the root) hears is
// noted in `calls`. `mouse(code, x, y)` routes one event through the screen. What a handler
// deletes goes at the core's next update.
class MouseRoutingScript : public testing::Test {
protected:
    // Only functions are defined here; nothing exists until a test calls `build()`, which also
    // resets the tables and counters. `listeners` keeps the listener tables reachable for the
    // collector while entities can still call them. On entry the handler checks `deleted` before
    // it runs `action()`, so the call that does the deleting is not counted in `lateCalls`; a
    // later call for a deleted name is. `acted` limits the action to once per build, although the
    // trigger code can come again.
    void SetUp() override
    {
        ASSERT_EQ(
            lua.run("function mouse(code, x, y)\n"
                    "  if deleted.screen then return end\n"
                    "  local event = K.InputEvent(); K.Event_setEventCode(event, code)\n"
                    "  K.InputEvent_set_mousePosition(event, K.Vector2(x, y))\n"
                    "  K.Screen_handleInputEvent(s, event); K.delete_InputEvent(event)\n"
                    "end\n"
                    "function __handleEvent(listener, event)\n"
                    "  local code = K.Event_getEventCode(event)\n"
                    "  if deleted[listener.name] then lateCalls = lateCalls + 1 end\n"
                    "  calls[#calls + 1] = listener.name .. ' ' .. code\n"
                    "  if listener.name == 'button' and code == trigger and not acted then\n"
                    "    acted = true; action()\n"
                    "  end\n"
                    "end\n"
                    "function listen(entity, name)\n"
                    "  local listener = {name = name}; listener.__ptr = K.EventHandler(listener)\n"
                    "  for code = 1024, 1030 do K.EventDispatcher_addEventListener(entity, listener.__ptr, code) end\n"
                    "  listeners[#listeners + 1] = listener\n"
                    "end\n"
                    "function shape(size, x, y, name)\n"
                    "  local e = K.ScreenShape(1, size, size); K.ScreenEntity_setPositionMode(e, 1)\n"
                    "  K.ScreenEntity_setPosition(e, x, y); K.ScreenEntity_set_processInputEvents(e, true)\n"
                    "  listen(e, name); return e\n"
                    "end\n"
                    "function build()\n"
                    "  calls, deleted, listeners, lateCalls, acted = {}, {}, {}, 0, false\n"
                    "  s = K.Screen(); root = K.Screen_get_rootEntity(s); K.Entity_set_ownsChildren(root, true)\n"
                    "  listen(root, 'root')\n"
                    "  panel = shape(200, 100, 100, 'panel'); K.Entity_set_ownsChildren(panel, true)\n"
                    "  sibling = shape(20, 0, 0, 'sibling'); button = shape(20, 0, 0, 'button')\n"
                    "  K.Entity_addChild(panel, sibling); K.Entity_addChild(panel, button)\n"
                    "  K.Screen_addChild(s, panel)\n"
                    "end\n"
                    "function deleteButton()\n"
                    "  K.Entity_removeChild(panel, button); K.delete_ScreenShape(button); deleted.button = true\n"
                    "end\n"
                    "function deletePanel()\n"
                    "  K.Screen_removeChild(s, panel); K.delete_ScreenShape(panel)\n"
                    "  deleted.panel, deleted.button, deleted.sibling = true, true, true\n"
                    "end\n"
                    "function deleteScreen()\n"
                    "  K.delete_Screen(s)\n"
                    "  deleted.screen, deleted.root, deleted.panel, deleted.button, deleted.sibling = true, true, "
                    "true, true, true\n"
                    "end"),
            "");
    }

    // Declared before `lua`, so it is constructed first and destroyed last: the Lua state closes
    // while the core still exists.
    KorvTest::TestCore core;
    LuaTestState lua;
};

// Over, move, down, double click, up, out: every code a handler may act on, each with the
// three deletions.
TEST_F(MouseRoutingScript, AHandlerMayDeleteTheEntityItsParentOrTheScreen)
{
    const char* triggers[] = {"1027", "1026", "1024", "1029", "1025", "1028"};
    // These are names of Lua functions, assigned to `action` unquoted, so the script holds the
    // function itself.
    const char* actions[] = {"deleteButton", "deletePanel", "deleteScreen"};
    for (const char* trigger : triggers) {
        for (const char* action : actions) {
            const std::string situation = std::string(action) + " on " + trigger;
            // Reaching all six codes takes the whole sequence: the first move brings over and
            // move, the two down and up pairs at one spot bring the double click, and the move to
            // (300, 300) leaves the button and brings out. The last down finds what is left. Once
            // the screen is deleted, `mouse` returns early, so the remaining calls do nothing.
            ASSERT_EQ(lua.run(std::string("build(); trigger = ") + trigger + "; action = " + action
                          + "\n"
                            "mouse(1026, 100, 100); mouse(1024, 100, 100); mouse(1025, 100, 100)\n"
                            "mouse(1024, 100, 100); mouse(1025, 100, 100); mouse(1026, 300, 300)\n"
                            "mouse(1024, 100, 100)"),
                "")
                << situation;
            // `acted` has to be true, or zero late calls would prove nothing: the trigger would
            // simply never have reached the button.
            lua.expectAll({{"acted", "true"}, {"lateCalls", "0"}});
            EXPECT_EQ(lua.compare("#calls > 0", "true"), "ok") << situation;
            // The root owns the panel and the panel owns its shapes, so deleting the screen takes
            // along what the action left.
            ASSERT_EQ(lua.run("if not deleted.screen then K.delete_Screen(s) end"), "") << situation;
            // Updating inside the loop finishes the deletions of one situation before the next
            // `build()`, so the 18 combinations do not mix.
            core.updateCore();
        }
    }
}

} // namespace
