#include "KorvScriptHandle.h"

namespace Korvid::Script {

const ScriptClass rawDataClass{"data", nullptr, &typeid(void), nullptr};

namespace {

int raiseClassError(lua_State* L, int index, const ScriptClass* expected, const char* got)
{
    return luaL_argerror(L, index, lua_pushfstring(L, "%s expected, got %s", expected->name, got));
}

// The handle at `index`; raises the argument error for anything that is not one.
ScriptHandle* requireHandle(lua_State* L, int index, const ScriptClass* expected)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        luaL_typerror(L, index, "userdata");
    ScriptHandle* handle = toHandle(L, index);
    if (!handle)
        raiseClassError(L, index, expected, "userdata");
    return handle;
}

// Whether the handle may stand for `expected`; narrows a base-class handle to its object's
// class when that class derives from `expected`.
bool acceptsClass(ScriptHandle* handle, const ScriptClass* expected)
{
    if (handle->scriptClass->derivesFrom(expected))
        return true;
    if (!expected->derivesFrom(handle->scriptClass))
        return false;
    const ScriptClass* complete = completeClassOf(handle->scriptClass, handle->word);
    if (!complete || !complete->derivesFrom(expected))
        return false;
    handle->scriptClass = complete;
    return true;
}

} // namespace

ScriptHandle* checkHandleSlow(lua_State* L, int index, const ScriptClass* expected)
{
    ScriptHandle* handle = requireHandle(L, index, expected);
    if (!handle->word)
        raiseClassError(L, index, expected, "null handle");
    if (!acceptsClass(handle, expected))
        raiseClassError(L, index, expected, handle->scriptClass->name);
    return handle;
}

ScriptHandle* checkHandleToDeleteSlow(lua_State* L, int index, const ScriptClass* expected, bool exactClass)
{
    ScriptHandle* handle = requireHandle(L, index, expected);
    if (!handle->word || handle->scriptClass == expected)
        return handle;
    if (exactClass || !acceptsClass(handle, expected))
        raiseClassError(L, index, expected, handle->scriptClass->name);
    return handle;
}

void* checkDataWord(lua_State* L, int index)
{
    ScriptHandle* handle = requireHandle(L, index, &rawDataClass);
    if (!handle->word)
        raiseClassError(L, index, &rawDataClass, "null handle");
    return handle->word;
}

void* optionalWord(lua_State* L, int index, const ScriptClass* expected)
{
    ScriptHandle* handle = toHandle(L, index);
    if (!handle || !handle->word || !acceptsClass(handle, expected))
        return nullptr;
    return handle->word;
}

void pushBorrowed(lua_State* L, void* word, const ScriptClass* scriptClass)
{
    auto* handle = static_cast<ScriptHandle*>(lua_newuserdata(L, sizeof(ScriptHandle)));
    *handle = ScriptHandle{word, scriptClass};
}

ScriptHandle* pushOwned(lua_State* L, void* word, const ScriptClass* objectClass, const ScriptClass* tableClass)
{
    auto* handle = static_cast<ScriptHandle*>(lua_newuserdata(L, sizeof(ScriptHandle)));
    *handle = ScriptHandle{word, objectClass};
    attachHandleTable(L, -1, tableClass);
    return handle;
}

void attachHandleTable(lua_State* L, int index, const ScriptClass* tableClass)
{
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_pushlightuserdata(L, const_cast<ScriptClass*>(tableClass));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, index);
}

void releaseOwned(lua_State* L, int index)
{
    ScriptHandle* handle = toHandle(L, index);
    if (!handle || !lua_getmetatable(L, index))
        return;
    lua_pop(L, 1);
    handle->word = nullptr;
}

void rememberHandleTable(lua_State* L, const ScriptClass* tableClass)
{
    lua_pushlightuserdata(L, const_cast<ScriptClass*>(tableClass));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace Korvid::Script
