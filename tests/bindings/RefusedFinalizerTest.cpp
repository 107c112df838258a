// The interpreter frees a userdata whose finalizer it refused to start ("C stack overflow" when the
// collector runs nested near the limit of C calls): what the engine keeps of a script's handles and
// keepers stays sound without their finalizers, and the objects they followed end safely later.

#include "KorvEventHandler.h"
#include "KorvLuaTestState.h"
#include "KorvScriptHandle.h"
#include "KorvScriptRecords.h"
#include "KorvTestCore.h"
#include "KorvcoreClasses.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

using namespace Korvid;
using KorvTest::LuaTestState;

namespace {

// Defines `dropDeep(make)`: for every depth of nested protected calls around the limit of C calls,
// calls `make` (which makes and drops finalizer-holding userdata) and collects at that depth.
constexpr const char* dropDeep = "local function dive(depth, target)\n"
                                 "  if depth < target then return pcall(dive, depth + 1, target) end\n"
                                 "  for i = 1, 80 do pcall(collectgarbage, 'collect') end\n"
                                 "end\n"
                                 "function dropDeep(make)\n"
                                 "  for target = 165, 210 do make(); dive(1, target) end\n"
                                 "  collectgarbage('collect'); collectgarbage('collect')\n"
                                 "end";

struct DroppedKind {
    const char* name;
    // Makes the objects and defines `make`, which drops 50 userdata with finalizers that matter.
    const char* setup;
    // Ends the objects those userdata followed.
    const char* end;
};

const DroppedKind droppedKinds[] = {
    {"borrowed handles of a dispatcher",
        "d = K.EventDispatcher(); e = K.Event(); K.Event_setDispatcher(e, d)\n"
        "function make() for i = 1, 50 do local h = K.Event_getDispatcher(e) end end",
        "K.delete_EventDispatcher(d)"},
    {"own handles of children a parent lists",
        "parent = K.Entity(); K.Entity_set_ownsChildren(parent, true)\n"
        "function make() for i = 1, 50 do K.Entity_addChild(parent, K.Entity()) end end",
        "K.delete_Entity(parent)"},
};

class RefusedFinalizer : public testing::TestWithParam<DroppedKind> {};

TEST_P(RefusedFinalizer, LeavesNothingPointingAtTheFreedUserdata)
{
    KorvTest::TestCore core;
    LuaTestState lua;
    ASSERT_EQ(lua.run(dropDeep), "");
    ASSERT_EQ(lua.run(GetParam().setup), "");
    ASSERT_EQ(lua.run("dropDeep(make)"), "");
    EXPECT_EQ(lua.run(GetParam().end), "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, RefusedFinalizer, testing::ValuesIn(droppedKinds), [](const testing::TestParamInfo<DroppedKind>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Handlers the script opted out of collection outlive their handles and the keepers of their script
// objects, whose finalizers were refused; deleting them after the interpreter closed reaches
// nothing freed.
TEST(RefusedKeeperFinalizer, LeavesTheHandlersSafeToDelete)
{
    std::vector<void*> handlers;
    LuaTestState* running = nullptr;
    const std::function<void()> remember = [&] { handlers.push_back(running->wordOf("listener.__ptr")); };
    {
        LuaTestState lua;
        running = &lua;
        lua.define("remember", remember);
        ASSERT_EQ(lua.run(dropDeep), "");
        ASSERT_EQ(lua.run("function __handleEvent() end\n"
                          "bridge = Project.project_bridge()\n"
                          "function make()\n"
                          "  for i = 1, 50 do\n"
                          "    listener = {}; listener.__ptr = K.EventHandler(listener)\n"
                          "    remember()\n"
                          "    Project.project_bridge_gcoptout(bridge, listener)\n"
                          "  end\n"
                          "  listener = nil\n"
                          "end\n"
                          "dropDeep(make)"),
            "");
    }
    for (void* handler : handlers)
        delete Script::fromWord<EventHandler>(handler);
}

// Handles and keepers collected as usual give their records back: making and dropping many takes no
// more room than those alive between two collections.
TEST(ScriptRecordsReuse, UserdataCollectedAsUsualGiveTheirRecordsBack)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("e = K.Event(); d = K.EventDispatcher(); K.Event_setDispatcher(e, d)\n"
                      "for round = 1, 200 do\n"
                      "  for i = 1, 200 do\n"
                      "    local borrowed, own = K.Event_getDispatcher(e), K.Vector3(1, 2, 3)\n"
                      "    local entity = K.Entity(); local view = K.Entity_get_position(entity)\n"
                      "    K.delete_Entity(entity)\n"
                      "    local object = {}; object.__ptr = K.EventHandler(object)\n"
                      "  end\n"
                      "  collectgarbage(); collectgarbage()\n"
                      "end\n"
                      "K.delete_EventDispatcher(d); K.delete_Event(e)"),
        "");
    EXPECT_LT(Script::ScriptRecords::of(lua.L).capacity(), 4096u);
}

} // namespace
