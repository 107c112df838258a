#include "KorvLuaEventHandler.h"

#include "KorvDeferredDeletion.h"
#include "KorvEvent.h"
#include "KorvLogger.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"

namespace Korvid {

namespace {

// The registry key of the main state; its address is the key.
const char mainStateKey = 0;
// The registry key set while the interpreter closes; its address is the key.
const char closingKey = 0;

bool isClosing(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&closingKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool closing = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return closing;
}

struct Delivery {
    const LuaEventHandler* handler;
    Event* event;
};

// Runs inside lua_cpcall, so nothing of it can unwind into the dispatcher.
int deliver(lua_State* L)
{
    const Delivery* delivery = static_cast<const Delivery*>(lua_touserdata(L, 1));
    lua_getglobal(L, "__handleEvent");
    lua_rawgeti(L, LUA_REGISTRYINDEX, delivery->handler->scriptRef);
    Script::pushBorrowed(L, Script::toWord(delivery->event), &Script::scriptClass<Event>);
    lua_call(L, 2, 0);
    return 0;
}

} // namespace

void (*LuaEventHandler::reportFailure)(lua_State* L, int status) = LuaEventHandler::logFailure;

void LuaEventHandler::logFailure(lua_State* L, int)
{
    const char* message = lua_tostring(L, -1);
    Logger::log("Error in an event handler: %s\n", message ? message : "(no message)");
}

LuaEventHandler::LuaEventHandler(lua_State* mainState, int scriptRef)
    : scriptRef(scriptRef)
    , luaState(mainState)
{
}

LuaEventHandler::~LuaEventHandler()
{
    luaL_unref(luaState, LUA_REGISTRYINDEX, scriptRef);
}

void LuaEventHandler::handleEvent(Event* event)
{
    // The script may delete this handler while it runs: only locals after the call.
    lua_State* L = luaState;
    if (isClosing(L))
        return;
    const int height = lua_gettop(L);
    Delivery delivery{this, event};
    const DeferredDeletion::ScriptCall call;
    const int status = lua_cpcall(L, deliver, &delivery);
    if (status != 0 && reportFailure)
        reportFailure(L, status);
    lua_settop(L, height);
}

void LuaEventHandler::closeInterpreter(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&closingKey));
    lua_pushboolean(L, 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_close(L);
}

void LuaEventHandler::rememberMainState(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&mainStateKey));
    if (lua_pushthread(L)) {
        lua_rawset(L, LUA_REGISTRYINDEX);
        return;
    }
    lua_pop(L, 2);
}

lua_State* LuaEventHandler::mainStateOf(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&mainStateKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_State* mainState = lua_tothread(L, -1);
    lua_pop(L, 1);
    return mainState ? mainState : L;
}

} // namespace Korvid
