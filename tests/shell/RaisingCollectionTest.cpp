// The engine's calls into the interpreter where a collection runs a finalizer that raises, or an
// allocation fails: the failure is reported (or reaches the script's own pcall) and the host goes
// on, its guards unwound.
#include "KorvDeferredDeletion.h"
#include "KorvFailingAllocation.h"
#include "RaisingFinalizer.h"
#include "ShellTestFixture.h"
#include "storedfunc.h"
#include "terminal.h"

#include <lua.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// `__handleEvent` is the class library's delivery to the handler's object.
const std::string kArming = std::string(KorvTest::armingRaisingFinalizer)
    + "function __handleEvent(object, event) object:handleEvent(event) end\n";

// The places below reach the host through its public members.
class RaisingCollection : public KorvTest::ShellFixture {
public:
    using ShellFixture::console;

    void SetUp() override
    {
        startConsole(false);
        // Not through the host, whose first run is a case below.
        ASSERT_EQ(luaL_dostring(L(), kArming.c_str()), 0);
    }

    lua_State* L() const { return console->lua(); }

    void run(const std::string& text) { ASSERT_TRUE(console->execute(text)) << text << "\n" << logText(); }

    // The global's value as text.
    std::string global(const char* name)
    {
        lua_getglobal(L(), name);
        std::string value = lua_message(L(), -1);
        lua_pop(L(), 1);
        return value;
    }

    // Lets a finalizer still pending run, then expects the host to run scripts as before.
    void expectGoingOn()
    {
        console->execute("collectgarbage('collect')");
        run("going_on = (going_on or 0) + 1");
        EXPECT_EQ(lua_gettop(L()), 0);
        EXPECT_FALSE(Korvid::DeferredDeletion::isCallingScripts()) << "every script call's guard ended";
    }
};

struct FinalizerPlace {
    const char* name;
    // Sets the place up (script text; may be empty).
    const char* setup;
    // Reaches the place with the finalizer armed; answers what the script or the host says.
    std::function<void(RaisingCollection&)> strike;
    // A text the log holds afterwards.
    const char* logged;
};

class FinalizerAtAPlace : public RaisingCollection, public ::testing::WithParamInterface<FinalizerPlace> {};

TEST_P(FinalizerAtAPlace, IsReportedAndTheHostGoesOn)
{
    const FinalizerPlace& place = GetParam();
    if (*place.setup)
        run(place.setup);
    place.strike(*this);
    expectGoingOn();
    EXPECT_THAT(logText(), HasSubstr(place.logged));
}

// A handler's object whose handler fails with a number, and a dispatcher it listens to.
const char* const kFailingHandler = R"lua(
failing = {}
function failing:handleEvent() armRaisingFinalizer() error(42, 0) end
failing.__ptr = Korvcore.EventHandler(failing)
dispatcher, event = Korvcore.EventDispatcher(), Korvcore.Event()
Korvcore.EventDispatcher_addEventListener(dispatcher, failing.__ptr, 1)
)lua";

const FinalizerPlace kFinalizerPlaces[] = {
    {"AChunkFailingWithANumber", "",
        [](RaisingCollection& host) { EXPECT_FALSE(host.console->execute("armRaisingFinalizer() error(42, 0)")); },
        "LUA ERROR: 42\n"},
    {"AStoredFunctionFailingWithANumber", "",
        [](RaisingCollection& host) {
            storedfunc* failing = host.console->compile("armRaisingFinalizer() error(42, 0)");
            ASSERT_NE(failing, nullptr);
            EXPECT_FALSE(failing->execute());
            delete failing;
        },
        "LUA ERROR: 42\n"},
    // The delivery's failure is reported; the finalizer's error, if it comes before the delivery
    // returns, reaches the script's pcall only once the engine's frames are gone.
    {"AHandlerFailingWithANumberUnderTheScriptsPcall", kFailingHandler,
        [](RaisingCollection& host) {
            host.console->execute("pcall(Korvcore.EventDispatcher_dispatchEventNoDelete, dispatcher, event, 1)");
        },
        "LUA ERROR: 42\n"},
    {"TheFirstStoredFunctionRunOfTheHost", "",
        [](RaisingCollection& host) {
            // Made before the finalizer is armed: the run itself is the first use of the host's
            // message handler.
            storedfunc* first = host.console->compile("ran = 'yes'");
            ASSERT_NE(first, nullptr);
            ASSERT_EQ(luaL_dostring(host.L(), "armRaisingFinalizer()"), 0);
            EXPECT_FALSE(first->execute());
            EXPECT_TRUE(first->execute());
            EXPECT_EQ(host.global("ran"), "yes");
            delete first;
        },
        "LUA ERROR: a finalizer raised\n"},
    {"AGlobalTheEngineSets", "",
        [](RaisingCollection& host) {
            host.run("armRaisingFinalizer()");
            host.console->inject_global("words", "the engine's words");
            host.console->inject_global("words", "the engine's words");
            EXPECT_EQ(host.global("words"), "the engine's words");
        },
        "LUA ERROR: a finalizer raised\n"},
};

INSTANTIATE_TEST_SUITE_P(RaisingCollection, FinalizerAtAPlace, ::testing::ValuesIn(kFinalizerPlaces),
    [](const ::testing::TestParamInfo<FinalizerPlace>& info) { return std::string(info.param.name); });

struct AllocationPlace {
    const char* name;
    const char* setup;
    // Reaches the place once.
    std::function<void(RaisingCollection&)> strike;
};

class AllocationFailingAtAPlace : public RaisingCollection, public ::testing::WithParamInterface<AllocationPlace> {};

// Each allocation of the place in turn fails, until one pass meets no failure.
TEST_P(AllocationFailingAtAPlace, LeavesTheHostGoingOnWhicheverAllocationFails)
{
    const AllocationPlace& place = GetParam();
    if (*place.setup)
        run(place.setup);
    constexpr int kMostAllocations = 2000;
    int failing = 1;
    for (; failing <= kMostAllocations; ++failing) {
        bool struck = false;
        {
            KorvTest::FailingAllocation allocation(L());
            allocation.failNth(failing);
            place.strike(*this);
            struck = allocation.struck();
        }
        expectGoingOn();
        if (::testing::Test::HasFailure() || !struck)
            break;
    }
    EXPECT_LT(failing, kMostAllocations) << "a pass met no failure";
}

const AllocationPlace kAllocationPlaces[] = {
    {"ExecutingAChunk", "", [](RaisingCollection& host) { host.console->execute("made = {1, 2, 3} error(42, 0)"); }},
    {"RunningAStoredFunction", "",
        [](RaisingCollection& host) {
            storedfunc* function = host.console->compile("made = {1, 2, 3} error(42, 0)");
            if (function)
                function->execute();
            delete function;
        }},
    // Enough new keys of the registry that it grows.
    {"KeepingFunctionsFromTheStack", "",
        [](RaisingCollection& host) {
            lua_getglobal(host.L(), "armRaisingFinalizer");
            std::vector<storedfunc*> kept;
            for (int count = 0; count < 2000; ++count)
                kept.push_back(host.console->funcFromStack(-1));
            lua_pop(host.L(), 1);
            for (storedfunc* function : kept)
                delete function;
        }},
    {"SettingGlobals", "",
        [](RaisingCollection& host) {
            host.console->inject_global("words", "the engine's words");
            host.console->inject_global("count", 42);
        }},
    {"DeliveringToAFailingHandler", kFailingHandler,
        [](RaisingCollection& host) {
            host.console->execute("function failing:handleEvent() error(42, 0) end\n"
                                  "pcall(Korvcore.EventDispatcher_dispatchEventNoDelete, dispatcher, event, 1)");
        }},
    {"RegisteringAHandler", kFailingHandler,
        [](RaisingCollection& host) {
            host.console->execute("Korvcore.EventDispatcher_removeAllHandlers(dispatcher)\n"
                                  "Korvcore.EventDispatcher_addEventListener(dispatcher, failing.__ptr, 1)");
        }},
};

// A lookup of "__customError" that raises (a script's strict globals) leaves the failure as it was.
TEST_F(RaisingCollection, ACustomErrorLookupThatRaisesIsIgnored)
{
    run("__customError = nil\n"
        "setmetatable(_G, {__index = function(_, name)\n"
        "\tif name == '__customError' then error('no global ' .. name, 0) end\n"
        "end})");
    lua_getglobal(L(), "error");
    lua_pushnumber(L(), 42);
    ASSERT_NE(pcall(L(), 1, 0), 0);
    EXPECT_EQ(lua_message(L(), -1), "42");
    lua_pop(L(), 1);
    expectGoingOn();
}

INSTANTIATE_TEST_SUITE_P(RaisingCollection, AllocationFailingAtAPlace, ::testing::ValuesIn(kAllocationPlaces),
    [](const ::testing::TestParamInfo<AllocationPlace>& info) { return std::string(info.param.name); });

} // namespace
