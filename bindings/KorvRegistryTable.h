#pragma once

#include <lua.hpp>

namespace Korvid::Script {

// The registry's integer keys below zero are the bindings' own (luaL_ref hands out positive
// ones): a value under such a key costs less to find than one under a light userdata.
enum RegistryKey : int {
    // The handles kept to be pushed again (see ScriptHandleCache).
    keptHandlesKey = -1,
    keptViewsKey = -2,
    // The string "__ptr", kept so that reading a script object's handle makes no string.
    objectFieldKey = -3,
    // The handle tables of the classes, from here down (see KorvScriptHandle.cpp).
    firstHandleTableKey = -4,
};

inline void pushNewTable(lua_State* L)
{
    lua_newtable(L);
}

// Gives the metatable at the top of the stack a "__metatable" of false: getmetatable reads false
// for what it is the metatable of, and setmetatable refuses to replace it, so no script reaches
// its collector. Every metatable of the bindings is so protected.
inline void protectMetatable(lua_State* L)
{
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
}

// Replaces the key at the top of the stack with the table stored under it in the table at
// `holder` (a pseudo-index or an index from the bottom); on first use `make` pushes a new
// table, which is stored there. Raw access: a metatable of the holder changes nothing.
template <typename Make = void (*)(lua_State*)>
void pushStoredTable(lua_State* L, int holder, Make make = pushNewTable)
{
    lua_pushvalue(L, -1);
    lua_rawget(L, holder);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        make(L);
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -2);
        lua_rawset(L, holder);
    }
    lua_remove(L, -2);
}

// Pushes the registry's table under the light userdata `key`, made by `make` on first use. Handles
// are pushed through such tables: a table found costs one lookup.
template <typename Make = void (*)(lua_State*)>
void pushRegistryTable(lua_State* L, const void* key, Make make = pushNewTable)
{
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    pushStoredTable(L, LUA_REGISTRYINDEX, make);
}

// As above, for the registry's table under the integer `key`.
template <typename Make = void (*)(lua_State*)>
void pushRegistryTable(lua_State* L, int key, Make make = pushNewTable)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, key);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    make(L);
    lua_pushvalue(L, -1);
    lua_rawseti(L, LUA_REGISTRYINDEX, key);
}

} // namespace Korvid::Script
