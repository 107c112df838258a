/*
 * Runs a callback under lua_pcall, so Lua errors come back as a status. The runner is fetched from
 * the registry, or stored there first, then called with the work's address and perhaps a value. It
 * unpacks the address and invokes the callback.
 */
#include "protected_call.h"

#include <lua.hpp>

#include <new>

namespace {

// The registry key of the function that runs work; made once, inside lua_cpcall.
const char kRunnerKey = 0;

int runWork(lua_State* L)
{
    const auto* work = static_cast<const ProtectedWork*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    try {
        return work->run(L, work->context);
    } catch (const std::bad_alloc&) {
    }
    // Raised after the handler has ended, since lua_error may longjmp, which must not skip the
    // caught exception's cleanup.
    lua_pushliteral(L, "not enough memory");
    return lua_error(L);
}

int storeRunner(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kRunnerKey));
    lua_pushcfunction(L, runWork);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

// Raw reads allocate nothing.
void pushStoredRunner(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kRunnerKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Pushes the runner, made first where the registry has none.
int pushRunner(lua_State* L)
{
    pushStoredRunner(L);
    if (lua_isfunction(L, -1))
        return 0;
    lua_pop(L, 1);
    if (const int status = lua_cpcall(L, storeRunner, nullptr))
        return status;
    pushStoredRunner(L);
    return 0;
}

} // namespace

int run_protected(lua_State* L, const ProtectedWork& work, int valueIndex, int results)
{
    // Made absolute before the pushes below move the top: with three values, -1 becomes 3.
    if (valueIndex < 0)
        valueIndex = lua_gettop(L) + valueIndex + 1;
    if (const int status = pushRunner(L))
        return status;
    lua_pushlightuserdata(L, const_cast<ProtectedWork*>(&work));
    if (valueIndex != 0)
        lua_pushvalue(L, valueIndex);
    return lua_pcall(L, valueIndex != 0 ? 2 : 1, results, 0);
}
