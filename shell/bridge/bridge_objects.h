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
    const Korvid::Script::ScriptHandle* handle = Korvid::Script::handleOfObjectOrSelf(L, index);
    if (!handle || !handle->word || !handle->scriptClass->derivesFrom(&Korvid::Script::scriptClass<T>))
        luaL_argerror(L, index, lua_pushfstring(L, "%s object expected", Korvid::Script::ScriptClassOf<T>::name));
    return Korvid::Script::fromWord<T>(handle->word);
}
