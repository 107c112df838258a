// Entries whose member takes over an object take only the script's own handle of it: what an
// engine object owns or lends out (a delivered event, a mesh's polygon) is refused with an
// argument error and nothing is freed; the script's own handle gives up its object.

#include "KorvLuaEventHandler.h"
#include "KorvLuaTestState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string reported;

void recordFailure(Korvid::LuaEventHandler*, lua_State* L, int status)
{
    if (status != 0)
        reported += std::string(lua_tostring(L, -1)) + "\n";
}

class HandOver : public testing::Test {
protected:
    void SetUp() override
    {
        reported.clear();
        Korvid::LuaEventHandler::reportOutcome = recordFailure;
    }
    void TearDown() override { Korvid::LuaEventHandler::reportOutcome = Korvid::LuaEventHandler::logFailure; }

    KorvTest::LuaTestState lua;
};

// A listener that forwards the event it hears to another dispatcher would hand it a second
// owner: the dispatcher-destroyed notice lies on the stack of the ending dispatcher, and a
// timer's event is deleted by the dispatcher that delivers it.
TEST_F(HandOver, AListenerCannotForwardTheEventItWasHanded)
{
    ASSERT_EQ(lua.run("other = K.EventDispatcher(); heard = 0\n"
                      "function __handleEvent(object, event)\n"
                      "  heard = heard + 1; K.EventDispatcher_dispatchEvent(other, event, 5)\n"
                      "end\n"
                      "listener = K.EventHandler({})\n"
                      "ending = K.EventDispatcher(); K.EventDispatcher_addEventListener(ending, listener, 259)\n"
                      "K.delete_EventDispatcher(ending)"),
        "");
    const std::string refused = "bad argument #2 to 'EventDispatcher_dispatchEvent' (the object belongs to another "
                                "owner)\n";
    EXPECT_EQ(lua.compare("heard", "1"), "ok");
    EXPECT_NE(reported.find(refused), std::string::npos) << reported;

    reported.clear();
    ASSERT_EQ(lua.run("sender = K.EventDispatcher(); K.EventDispatcher_addEventListener(sender, listener, 7)\n"
                      "K.EventDispatcher_dispatchEvent(sender, K.Event(), 7)"),
        "");
    EXPECT_EQ(lua.compare("heard", "2"), "ok");
    EXPECT_NE(reported.find(refused), std::string::npos) << reported;
}

// The script's own event is delivered once and deleted by the dispatcher: its handle reads
// null afterwards and collecting it deletes nothing.
TEST_F(HandOver, TheScriptsOwnEventIsDeletedByTheDispatcher)
{
    ASSERT_EQ(
        lua.run("heard = 0; function __handleEvent(object, event) heard = heard + 1 end\n"
                "sender = K.EventDispatcher(); K.EventDispatcher_addEventListener(sender, K.EventHandler({}), 7)\n"
                "event = K.Event(); K.EventDispatcher_dispatchEvent(sender, event, 7)"),
        "");
    EXPECT_EQ(lua.compare("heard", "1"), "ok");
    EXPECT_EQ(lua.errorOf("K.EventDispatcher_dispatchEvent(sender, event, 7)"),
        "bad argument #2 to 'EventDispatcher_dispatchEvent' (Event expected, got null handle)");
    EXPECT_EQ(lua.run("event = nil; collectgarbage(); collectgarbage()"), "");
}

} // namespace
