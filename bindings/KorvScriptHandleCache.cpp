#include "KorvScriptHandleCache.h"

#include "KorvRegistryTable.h"

namespace Korvid::Script {

namespace {

// The registry key of the table: handles by light userdata keys, and two counts in its array part.
const char cacheKey = 0;
constexpr int keptSinceSweep = 1;
constexpr int leftBySweep = 2;
constexpr int leastSweepInterval = 256;

// Pushes the table, made on first use.
void pushCache(lua_State* L)
{
    pushRegistryTable(L, &cacheKey, [](lua_State* L) {
        lua_createtable(L, 2, 0);
        lua_pushinteger(L, 0);
        lua_rawseti(L, -2, keptSinceSweep);
        lua_pushinteger(L, 0);
        lua_rawseti(L, -2, leftBySweep);
    });
}

int readCount(lua_State* L, int table, int slot)
{
    lua_rawgeti(L, table, slot);
    const int count = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return count;
}

void writeCount(lua_State* L, int table, int slot, int count)
{
    lua_pushinteger(L, count);
    lua_rawseti(L, table, slot);
}

// Takes the handles that stopped following their word out of the table at `table`.
void sweep(lua_State* L, int table)
{
    int left = 0;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        const ScriptHandle* handle = lua_type(L, -2) == LUA_TLIGHTUSERDATA ? toHandle(L, -1) : nullptr;
        lua_pop(L, 1);
        if (!handle)
            continue;
        if (ScriptHandleCache::follows(handle, lua_touserdata(L, -1))) {
            ++left;
            continue;
        }
        // Clearing the current field leaves the traversal valid.
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, table);
    }
    writeCount(L, table, keptSinceSweep, 0);
    writeCount(L, table, leftBySweep, left);
}

} // namespace

ScriptHandle* ScriptHandleCache::pushKept(lua_State* L, const void* word)
{
    pushCache(L);
    lua_pushlightuserdata(L, const_cast<void*>(word));
    lua_rawget(L, -2);
    lua_remove(L, -2);
    // Only handles are kept; the test guards against a script that wrote into the registry.
    return toHandle(L, -1);
}

void ScriptHandleCache::keep(lua_State* L)
{
    ScriptHandle* handle = toHandle(L, -1);
    if (!follows(handle, handle->word))
        return;
    pushCache(L);
    const int table = lua_gettop(L);
    lua_pushlightuserdata(L, handle->word);
    lua_pushvalue(L, -3);
    lua_rawset(L, table);
    handle->kept = true;
    const int kept = readCount(L, table, keptSinceSweep) + 1;
    if (kept < leastSweepInterval || kept <= readCount(L, table, leftBySweep))
        writeCount(L, table, keptSinceSweep, kept);
    else
        sweep(L, table);
    lua_pop(L, 1);
}

void ScriptHandleCache::forget(lua_State* L, ScriptHandle* handle)
{
    if (!handle->kept)
        return;
    handle->kept = false;
    pushCache(L);
    lua_pushlightuserdata(L, handle->word);
    lua_rawget(L, -2);
    const bool isThisOne = lua_touserdata(L, -1) == handle;
    lua_pop(L, 1);
    if (isThisOne) {
        lua_pushlightuserdata(L, handle->word);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

bool ScriptHandleCache::follows(const ScriptHandle* handle, const void* word)
{
    // A linked handle is cleared (and unlinked) when its object or the object its field lies in ends.
    return handle && handle->word == word && handle->life.isLinked() && !handle->owned
        && (handle->field || !handle->view);
}

} // namespace Korvid::Script
