// The class library's EVENT table, read from the shipped file: every name holds the code the
// engine sends it with.
#include "KorvEvent.h"
#include "KorvInputEvent.h"
#include "KorvLuaTestState.h"
#include "KorvPhysicsScreenEvent.h"
#include "KorvUIEvent.h"
#include "KorvUITreeEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvid;

namespace {

struct NamedCode {
    const char* name;
    int code;
};

// The codes are the engine's own constants, not copied numbers, so a constant that changes without
// the script file fails the test. A name added to the script's table needs a row here too.
const std::vector<NamedCode> kEventNames = {
    {"TRIGGER", EVENT_TRIGGER},
    {"COMPLETE", EVENT_COMPLETE},
    {"CHANGE", EVENT_CHANGE},
    {"CANCEL", EVENT_CANCEL},
    {"MOUSEDOWN", EVENT_MOUSEDOWN},
    {"MOUSEUP", EVENT_MOUSEUP},
    {"MOUSEMOVE", EVENT_MOUSEMOVE},
    {"KEYDOWN", EVENT_KEYDOWN},
    {"KEYUP", EVENT_KEYUP},
    {"CONTACT", EVENT_NEW_SHAPE_COLLISION},
    {"CONTACT_END", EVENT_END_SHAPE_COLLISION},
    {"UI_CLICK", UIEVENT_CLICK},
    {"UI_CLOSE", UIEVENT_CLOSE},
    {"UI_OK", UIEVENT_OK},
    {"UI_CANCEL", UIEVENT_CANCEL},
    {"UI_CHANGE", UIEVENT_CHANGE},
    {"TREE_NEED_REFRESH", UITREEEVENT_NEED_REFRESH},
    {"TREE_SELECTED", UITREEEVENT_SELECTED},
    {"TREE_EXECUTED", UITREEEVENT_EXECUTED},
    {"TREE_DRAG_STARTED", UITREEEVENT_DRAG_STARTED},
};

TEST(ClassLibraryEvents, EveryNameHoldsTheCodeTheEngineSends)
{
    KorvTest::LuaTestState lua;
    const std::string defaults = std::string(KORV_TEST_SOURCE_DIR) + "/../../content/pak/api/API/defaults.lua";
    // The cases below read the EVENT table that this file defines, so a failure to load it ends
    // the test here.
    ASSERT_EQ(lua.run("dofile('" + defaults + "')"), "");
    std::vector<KorvTest::LuaTestState::Case> cases;
    for (const NamedCode& named : kEventNames)
        cases.push_back({std::string("EVENT.") + named.name, std::to_string(named.code)});
    lua.expectAll(cases);
    // The cases look up only the names listed here, so an extra name in the script would pass
    // them; comparing the counts catches it. The loop over pairs is needed because Lua's # does
    // not count string keys.
    EXPECT_EQ(lua.number("(function() local n = 0 for _ in pairs(EVENT) do n = n + 1 end return n end)()"),
        kEventNames.size())
        << "a name of the table that this test does not know";
}

} // namespace
