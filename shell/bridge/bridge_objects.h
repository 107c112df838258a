#pragma once

#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"

#include <lua.hpp>

// The engine object of class T (or a class derived from it) that the script object table
// at `index` holds in its "__ptr", or the handle at `index` itself; raises the argument
// error for anything else.
template <class T>
T* objectFromTable(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TUSERDATA) {
        lua_pushvalue(L, index);
    } else {
        luaL_checktype(L, index, LUA_TTABLE);
        lua_getfield(L, index, "__ptr");
    }
    const Korvid::Script::ScriptHandle* handle = Korvid::Script::toHandle(L, -1);
    if (!handle || !handle->word || !handle->scriptClass->derivesFrom(&Korvid::Script::scriptClass<T>))
        luaL_argerror(L, index, lua_pushfstring(L, "%s object expected", Korvid::Script::ScriptClassOf<T>::name));
    lua_pop(L, 1);
    return Korvid::Script::fromWord<T>(handle->word);
}
