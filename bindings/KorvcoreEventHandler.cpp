#include "KorvLuaEventHandler.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// `EventHandler(scriptObject)`: the script event handler for the value at the top of the
// stack (nil without arguments), in a handle with the table of EventHandler, which holds the
// script object.
int constructEventHandler(lua_State* L)
{
    if (lua_gettop(L) == 0)
        lua_pushnil(L);
    const int object = lua_gettop(L);
    lua_State* mainState = LuaEventHandler::mainStateOf(L);
    ScriptHandle* handle = pushOwned(L, nullptr, &scriptClass<EventHandler>, &scriptClass<EventHandler>);
    return guarded(L, [=](lua_State* L) {
        auto* handler = new LuaEventHandler(mainState);
        adoptWord(handle, toWord<EventHandler>(handler));
        handler->bindScriptObject(L, object, object + 1);
        return 1;
    });
}

} // namespace

const luaL_Reg eventHandlerRows[] = {
    {"EventHandler", constructEventHandler},
    {"delete_EventHandler", destroy<EventHandler>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
