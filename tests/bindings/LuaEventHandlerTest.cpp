#include "KorvEntity.h"
#include "KorvEvent.h"
#include "KorvEventDispatcher.h"
#include "KorvInputEvent.h"
#include "KorvLuaEventHandler.h"
#include "KorvLuaTestState.h"
#include "KorvScriptHandle.h"
#include "KorvScriptProbe.h"
#include "KorvTestCore.h"
#include "KorvcoreClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Korvid;
using KorvTest::LuaTestState;

namespace {

constexpr int kCode = 1037;

// Scripts that record what "__handleEvent" receives in the global list `seen`.
class LuaEventHandlerTest : public testing::Test {
protected:
    void SetUp() override
    {
        KorvTest::openProbeModule(lua.L);
        ASSERT_EQ(
            lua.run("seen = {}\n"
                    "function __handleEvent(object, event)\n"
                    "  if object and object.fails then error('handler failed') end\n"
                    "  seen[#seen + 1] = {object = object, event = event, code = Probe.Event_getEventCode(event)}\n"
                    "end"),
            "");
    }

    // A handler for a new script object named `name`, registered on the dispatcher.
    EventHandler* handlerFor(const std::string& name, const std::string& extra = "")
    {
        EXPECT_EQ(lua.run(name + " = {name = '" + name + "'" + extra + "}; " + name + ".__ptr = K.EventHandler(" + name
                      + ")"),
            "");
        auto* handler = static_cast<EventHandler*>(static_cast<KorvBase*>(lua.wordOf(name + ".__ptr")));
        dispatcher.addEventListener(handler, kCode);
        return handler;
    }

    void dispatch()
    {
        Event event(kCode);
        dispatcher.dispatchEventNoDelete(&event, kCode);
    }

    void TearDown() override { dispatcher.removeAllHandlers(); }

    LuaTestState lua;
    EventDispatcher dispatcher;
};

TEST_F(LuaEventHandlerTest, DeliversTheScriptObjectAndABorrowedEventHandle)
{
    handlerFor("listener");
    dispatch();
    EXPECT_EQ(lua.compare("#seen", "1"), "ok");
    EXPECT_EQ(lua.compare("seen[1].object", "listener"), "ok");
    EXPECT_EQ(lua.compare("seen[1].code", std::to_string(kCode)), "ok");
    EXPECT_EQ(lua.compare("borrowed(seen[1].event)", "true"), "ok");
    EXPECT_EQ(lua.compare("debug.getmetatable(listener.__ptr)", "debug.getregistry()['Korvcore.EventHandler']"), "ok");
}

TEST_F(LuaEventHandlerTest, EventHandlesNarrowToTheClassOfTheDeliveredEvent)
{
    ASSERT_EQ(lua.run("function __handleEvent(object, event) key = Probe.InputEvent_get_key(event) end"), "");
    handlerFor("listener");
    auto* event = new InputEvent(static_cast<KorvKEY>(97), u'a', 0);
    dispatcher.dispatchEvent(event, kCode);
    EXPECT_EQ(lua.compare("key", "97"), "ok");
}

TEST_F(LuaEventHandlerTest, AHandlerRegisteredTwiceReceivesEachEventTwiceInOrder)
{
    EventHandler* first = handlerFor("first");
    handlerFor("second");
    dispatcher.addEventListener(first, kCode);
    dispatch();
    EXPECT_EQ(lua.compare("#seen", "3"), "ok");
    EXPECT_EQ(
        lua.compare("seen[1].object.name .. seen[2].object.name .. seen[3].object.name", "'firstsecondfirst'"), "ok");
}

// What the failure reporter was told, one line a failure.
std::string reported;

void recordFailure(LuaEventHandler*, lua_State* L, int status)
{
    if (status != 0)
        reported += std::to_string(status) + " " + lua_tostring(L, -1) + "\n";
}

TEST_F(LuaEventHandlerTest, AnErrorInsideGoesToTheReporterAndTheNextHandlerStillReceives)
{
    handlerFor("broken", ", fails = true");
    handlerFor("working");
    reported.clear();
    LuaEventHandler::reportOutcome = recordFailure;
    lua_pushinteger(lua.L, 5);
    dispatch();
    LuaEventHandler::reportOutcome = LuaEventHandler::logFailure;
    EXPECT_EQ(lua_gettop(lua.L), 1);
    lua_pop(lua.L, 1);
    EXPECT_EQ(lua.compare("#seen", "1"), "ok");
    EXPECT_EQ(lua.compare("seen[1].object", "working"), "ok");
    EXPECT_EQ(reported, std::to_string(LUA_ERRRUN) + " [string \"seen = {}...\"]:3: handler failed\n")
        << "the message names the script and its line";
}

// The script deletes the handler that is delivering to it, and then fails: the failure is
// still reported, the handle is cleared, and the other handler receives both events.
TEST_F(LuaEventHandlerTest, AHandlerTheScriptDeletesWhileItDeliversFinishesItsDelivery)
{
    ASSERT_EQ(lua.run("function __handleEvent(object, event)\n"
                      "  seen[#seen + 1] = {object = object}\n"
                      "  if object.name == 'doomed' then K.delete_EventHandler(object.__ptr); error('gone') end\n"
                      "end"),
        "");
    handlerFor("doomed");
    handlerFor("working");
    reported.clear();
    LuaEventHandler::reportOutcome = recordFailure;
    dispatch();
    dispatch();
    LuaEventHandler::reportOutcome = LuaEventHandler::logFailure;
    EXPECT_EQ(lua.compare("#seen", "3"), "ok");
    EXPECT_EQ(
        lua.compare("seen[1].object.name .. seen[2].object.name .. seen[3].object.name", "'doomedworkingworking'"),
        "ok");
    EXPECT_EQ(
        reported, std::to_string(LUA_ERRRUN) + " [string \"function __handleEvent(object, event)...\"]:3: gone\n");
    EXPECT_NE(
        lua.errorOf("K.EventDispatcher_addEventListener(K.EventDispatcher(), doomed.__ptr, 1)").find("got null handle"),
        std::string::npos);
}

TEST_F(LuaEventHandlerTest, WithoutAHostsReporterAnErrorGoesToTheLogger)
{
    handlerFor("broken", ", fails = true");
    testing::internal::CaptureStderr();
    dispatch();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Error in an event handler: [string \"seen = {}...\"]:3: handler failed\n");
}

TEST_F(LuaEventHandlerTest, WithoutHandleEventAThousandDeliveriesLeaveTheStackAsItWas)
{
    handlerFor("listener");
    ASSERT_EQ(lua.run("__handleEvent = nil"), "");
    int height = lua_gettop(lua.L);
    for (int i = 0; i < 1000; ++i)
        dispatch();
    EXPECT_EQ(lua_gettop(lua.L), height);
}

TEST_F(LuaEventHandlerTest, AHandlerMadeWithoutAnObjectPassesNil)
{
    ASSERT_EQ(lua.run("bare = K.EventHandler()"), "");
    dispatcher.addEventListener(static_cast<EventHandler*>(static_cast<KorvBase*>(lua.wordOf("bare"))), kCode);
    dispatch();
    EXPECT_EQ(lua.compare("seen[1].object", "nil"), "ok");
    EXPECT_EQ(lua.compare("seen[1].code", std::to_string(kCode)), "ok");
}

TEST_F(LuaEventHandlerTest, TheHandleKeepsItsObjectUntilTheHandleIsCollected)
{
    handlerFor("listener");
    ASSERT_EQ(lua.run("watch = setmetatable({listener}, {__mode = 'v'}); handle = listener.__ptr; listener = nil"), "");
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
    dispatch();
    EXPECT_EQ(lua.compare("seen[1].object.name", "'listener'"), "ok");

    dispatcher.removeAllHandlers();
    ASSERT_EQ(lua.run("seen = {}; K.delete_EventHandler(handle); handle = nil"), "");
    // The first collection runs the handle's finalizer, the second frees it and the object.
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(lua.compare("watch[1]", "nil"), "ok") << "the script object is still referenced";
}

// `t.__ptr = K.EventHandler(t)` makes a cycle through the handle, which the collector sees:
// dropped handlers go with their objects, and a kept one still hears.
TEST_F(LuaEventHandlerTest, DroppedHandlersAreCollectedWithTheirObjects)
{
    handlerFor("kept");
    const std::string dropMany = "for i = 1, 20000 do local t = {name = 'dropped'}; t.__ptr = K.EventHandler(t) end\n"
                                 "collectgarbage('collect'); collectgarbage('collect')\n";
    ASSERT_EQ(lua.run(dropMany + "before = collectgarbage('count')\n" + dropMany
                  + "grown = collectgarbage('count') - before"),
        "");
    // Kept handlers would hold over a megabyte (their objects alone); what is left is the
    // interpreter's tables keeping the size they grew to.
    EXPECT_LT(lua.number("grown"), 256.0) << "kilobytes kept by 20000 dropped handlers";
    dispatch();
    EXPECT_EQ(lua.compare("#seen", "1"), "ok");
    EXPECT_EQ(lua.compare("seen[1].object.name", "'kept'"), "ok");
}

// A handler registered inline, every variable of it and of its object dropped: the registry
// holds both while a living dispatcher has it registered, and lets them go with the last
// registration, so the collector then deletes the handler with its object.
TEST_F(LuaEventHandlerTest, ARegisteredHandlerHearsWhateverTheScriptKeepsUntilRegisteredNowhere)
{
    struct Case {
        const char* what;
        const char* codes; // of `second` the handler is also registered for
        const char* action;
        bool heard;
    };
    const Case cases[] = {
        {"registered", "", "", true},
        {"its listener removed", "", "K.EventDispatcher_removeEventListener(first, handles.inline, 1)", false},
        {"its dispatcher deleted", "", "K.delete_EventDispatcher(first); first = nil", false},
        {"every entry of it removed", "", "K.EventDispatcher_removeAllHandlers(first)", false},
        {"one of its two dispatchers deleted", "2", "K.delete_EventDispatcher(second); second = nil", true},
        {"one of its two codes removed", "2", "K.EventDispatcher_removeAllHandlersForListener(second, handles.inline)",
            true},
        {"both dispatchers deleted", "2",
            "K.delete_EventDispatcher(first); K.delete_EventDispatcher(second); first, second = nil, nil", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(lua.run(std::string("seen = {}\n"
                                      "objects = setmetatable({}, {__mode = 'k'})\n"
                                      "handles = setmetatable({}, {__mode = 'v'})\n"
                                      "first, second = K.EventDispatcher(), K.EventDispatcher()\n"
                                      "do\n"
                                      "  local o = {name = 'inline'}\n"
                                      "  objects[o] = true\n"
                                      "  o.__ptr = K.EventHandler(o)\n"
                                      "  handles.inline = o.__ptr\n"
                                      "  K.EventDispatcher_addEventListener(first, o.__ptr, 1)\n"
                                      "  for code in ('")
                      + c.codes
                      + "'):gmatch('%d') do K.EventDispatcher_addEventListener(second, o.__ptr, tonumber(code)) end\n"
                        "end\n"
                        "collectgarbage(); collectgarbage()\n"
                      + c.action
                      + "\ncollectgarbage(); collectgarbage()\n"
                        "kept = next(objects) ~= nil\n"
                        "if first then K.EventDispatcher_dispatchEventNoDelete(first, K.Event(), 1) end"),
            "");
        EXPECT_EQ(lua.compare("kept", c.heard ? "true" : "false"), "ok") << "the script object";
        EXPECT_EQ(lua.compare("#seen", c.heard ? "1" : "0"), "ok");
        if (c.heard) {
            EXPECT_EQ(lua.compare("seen[1].object.name", "'inline'"), "ok");
        }
        ASSERT_EQ(lua.run("if first then K.delete_EventDispatcher(first) end\n"
                          "if second then K.delete_EventDispatcher(second) end\n"
                          "first, second = nil, nil"),
            "");
    }
}

// A handler the script opted out of collection lives on once its handle is collected: it keeps
// its script object, which later deliveries still reach, until it is deleted.
TEST_F(LuaEventHandlerTest, AHandlerOptedOutOfCollectionKeepsItsObjectUntilDeleted)
{
    EventHandler* handler = handlerFor("listener");
    ASSERT_EQ(lua.run("watch = setmetatable({listener}, {__mode = 'v'})\n"
                      "Project.project_bridge_gcoptout(Project.project_bridge(), listener)\n"
                      "listener = nil; collectgarbage(); collectgarbage()"),
        "");
    dispatch();
    EXPECT_EQ(lua.compare("#seen", "1"), "ok");
    EXPECT_EQ(lua.compare("seen[1].object.name", "'listener'"), "ok");

    dispatcher.removeAllHandlers();
    delete handler;
    ASSERT_EQ(lua.run("seen = nil; collectgarbage(); collectgarbage()"), "");
    EXPECT_EQ(lua.compare("watch[1]", "nil"), "ok") << "the deleted handler still keeps its object";
}

TEST_F(LuaEventHandlerTest, AHandlerMadeInACoroutineDeliversOnTheMainState)
{
    ASSERT_EQ(
        lua.run("worker = coroutine.create(function() listener = {}; listener.__ptr = K.EventHandler(listener) end)\n"
                "assert(coroutine.resume(worker))\n"
                "function __handleEvent(object, event) onMain = coroutine.running() == nil end"),
        "");
    auto* handler = static_cast<LuaEventHandler*>(static_cast<KorvBase*>(lua.wordOf("listener.__ptr")));
    EXPECT_EQ(handler->luaState, lua.L);
    dispatcher.addEventListener(handler, kCode);
    ASSERT_EQ(lua.run("worker = nil"), "");
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
    dispatch();
    EXPECT_EQ(lua.compare("onMain", "true"), "ok");
}

} // namespace

// Collectors delete objects while the interpreter closes, and those announce their ends; the
// closing interpreter's handlers hear nothing then (before, a handle a handler made for the
// hub was never collected and stayed linked to it after the interpreter's memory was freed).
TEST(ClosingInterpreter, ItsHandlersHearNothingWhileItCloses)
{
    KorvTest::TestCore core;
    int heard = 0;
    const std::function<void()> hear = [&heard] { ++heard; };
    {
        LuaTestState lua;
        lua.define("hear", hear);
        ASSERT_EQ(lua.run("function __handleEvent(object, event) hear(); hub = K.CoreServices_getInstance() end\n"
                          "watcher = K.EventHandler({})\n"
                          "for _, name in ipairs({'first', 'kept'}) do\n"
                          "  _G[name] = K.Timer(false, 1000)\n"
                          "  K.EventDispatcher_addEventListener(_G[name], watcher, 259)\n"
                          "end\n"
                          "K.delete_Timer(first)"),
            "");
        EXPECT_EQ(heard, 1);
    }
    EXPECT_EQ(heard, 1);
}

// A handler the script opted out of collection outlives its interpreter: it hears nothing from
// then on, and deleting it later reaches nothing of the closed interpreter.
TEST(ClosingInterpreter, AHandlerOptedOutOfCollectionHearsNothingOnceItClosed)
{
    EventDispatcher dispatcher;
    EventHandler* handler = nullptr;
    {
        LuaTestState lua;
        ASSERT_EQ(lua.run("heard = 0; function __handleEvent() heard = heard + 1 end\n"
                          "listener = {}; listener.__ptr = K.EventHandler(listener)"),
            "");
        handler = static_cast<EventHandler*>(static_cast<KorvBase*>(lua.wordOf("listener.__ptr")));
        dispatcher.addEventListener(handler, kCode);
        ASSERT_EQ(lua.run("Project.project_bridge_gcoptout(Project.project_bridge(), listener)"), "");
    }
    Event event(kCode);
    dispatcher.dispatchEventNoDelete(&event, kCode);
    dispatcher.removeAllHandlers();
    delete handler;
}

// A finalizer that runs while the interpreter closes cannot make handles: they would never be
// collected and would stay linked to the living objects, whose later end would write into the
// interpreter's freed memory.
TEST(ClosingInterpreter, AFinalizerRunWhileItClosesLinksNoHandle)
{
    KorvTest::TestCore core;
    Entity parent;
    auto* child = new Entity();
    parent.addChild(child);
    std::string outcome;
    {
        LuaTestState lua;
        const std::function<void()> report = [&lua, &outcome] {
            lua_getglobal(lua.L, "outcome");
            outcome = lua_tostring(lua.L, -1);
            lua_pop(lua.L, 1);
        };
        lua.define("report", report);
        Script::pushBorrowed(lua.L, Script::toWord(&parent), &Script::scriptClass<Entity>);
        lua_setglobal(lua.L, "parent");
        ASSERT_EQ(lua.run("finalizer = newproxy(true)\n"
                          "getmetatable(finalizer).__gc = function()\n"
                          "  local made, why = pcall(function()\n"
                          "    hub = K.CoreServices_getInstance(); child = K.Entity_getChildAtIndex(parent, 0)\n"
                          "  end)\n"
                          "  outcome = tostring(made) .. ' ' .. tostring(why):match('[^:]*$'); report()\n"
                          "end"),
            "");
    }
    EXPECT_EQ(outcome, "false  the interpreter is closing");
    parent.removeChild(child);
    delete child;
}
