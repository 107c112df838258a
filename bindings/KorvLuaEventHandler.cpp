#include "KorvLuaEventHandler.h"

#include "KorvEvent.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"

namespace Korvid {

namespace {

// The registry key of the main state; its address is the key.
const char mainStateKey = 0;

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
    int height = lua_gettop(luaState);
    Delivery delivery{this, event};
    lua_cpcall(luaState, deliver, &delivery);
    lua_settop(luaState, height);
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
