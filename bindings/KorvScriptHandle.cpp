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

void* optionalDataWord(lua_State* L, int index)
{
    ScriptHandle* handle = toHandle(L, index);
    return handle ? handle->word : nullptr;
}

void pushBorrowed(lua_State* L, void* word, const ScriptClass* scriptClass)
{
    auto* handle = static_cast<ScriptHandle*>(lua_newuserdata(L, sizeof(ScriptHandle)));
    *handle = ScriptHandle{word, scriptClass};
}

namespace {

const char sizedDataKey = 0;

// The registry's table of buffer sizes, keyed weakly by the raw data handles that carry them.
void pushSizeTable(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&sizedDataKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<char*>(&sizedDataKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

void pushSizedData(lua_State* L, void* data, std::size_t size)
{
    pushBorrowed(L, data, &rawDataClass);
    pushSizeTable(L);
    lua_pushvalue(L, -2);
    lua_pushnumber(L, static_cast<lua_Number>(size));
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void checkDataSize(lua_State* L, int dataIndex, int sizeIndex)
{
    lua_Number requested = lua_tonumber(L, sizeIndex);
    if (requested < 0)
        luaL_argerror(L, sizeIndex, "negative byte count");
    pushSizeTable(L);
    lua_pushvalue(L, dataIndex);
    lua_rawget(L, -2);
    bool beyond = lua_isnumber(L, -1) && requested > lua_tonumber(L, -1);
    lua_pop(L, 2);
    if (beyond)
        luaL_argerror(L, sizeIndex, "byte count beyond the buffer");
}

ScriptHandle* pushOwned(lua_State* L, void* word, const ScriptClass* objectClass, const ScriptClass* tableClass)
{
    auto* handle = static_cast<ScriptHandle*>(lua_newuserdata(L, sizeof(ScriptHandle)));
    *handle = ScriptHandle{word, objectClass};
    lua_pushlightuserdata(L, const_cast<ScriptClass*>(tableClass));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, -2);
    return handle;
}

void rememberHandleTable(lua_State* L, const ScriptClass* tableClass)
{
    lua_pushlightuserdata(L, const_cast<ScriptClass*>(tableClass));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace Korvid::Script
