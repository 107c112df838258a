#include "protected_call.h"

#include <cstdio>
#include <new>

namespace {

// The kept function that runs jobs: the job is its last argument, a light userdata. A
// std::bad_alloc the job throws becomes the interpreter's own error for it.
int runJob(lua_State* L)
{
    const auto* job = static_cast<const protected_job*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    try {
        return job->run(L, job->work);
    } catch (const std::bad_alloc&) {
    }
    lua_pushliteral(L, "not enough memory");
    return lua_error(L);
}

void* keyOf(lua_CFunction function)
{
    return reinterpret_cast<void*>(function);
}

// Run by lua_cpcall: stores the function given as the light userdata under itself in the registry.
int keepFunction(lua_State* L)
{
    lua_pushvalue(L, 1);
    lua_pushcfunction(L, reinterpret_cast<lua_CFunction>(lua_touserdata(L, 1)));
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

bool pushKept(lua_State* L, lua_CFunction function)
{
    lua_pushlightuserdata(L, keyOf(function));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_iscfunction(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

} // namespace

int push_kept_function(lua_State* L, lua_CFunction function)
{
    if (pushKept(L, function))
        return 0;
    const int status = lua_cpcall(L, keepFunction, keyOf(function));
    if (status == 0)
        pushKept(L, function);
    return status;
}

int run_protected(lua_State* L, int argumentCount, int resultCount, const protected_job& job)
{
    const int status = push_kept_function(L, runJob);
    lua_insert(L, -(argumentCount + 1));
    if (status != 0) {
        lua_pop(L, argumentCount);
        return status;
    }
    lua_pushlightuserdata(L, const_cast<protected_job*>(&job));
    return lua_pcall(L, argumentCount + 1, resultCount, 0);
}

std::string lua_text(lua_State* L, int index, const char* otherwise)
{
    switch (lua_type(L, index)) {
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    case LUA_TNUMBER: {
        char text[LUAI_MAXNUMBER2STR];
        const int length = std::snprintf(text, sizeof text, LUA_NUMBER_FMT, lua_tonumber(L, index));
        return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    default:
        return otherwise;
    }
}
