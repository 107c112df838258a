#include "storedfunc.h"

#include "terminal.h"

#include "KorvDeferredDeletion.h"

#include <lua.hpp>

int storedfunc::key_generator = 856764723;

storedfunc::storedfunc(terminal_auto* owner)
    : owner(owner)
    , key(key_generator++)
{
    if (owner)
        owner->storedFunctions.insert(this);
}

storedfunc::~storedfunc()
{
    if (!owner)
        return;
    owner->storedFunctions.erase(this);
    lua_State* L = owner->lua();
    lua_pushnil(L);
    lua_rawseti(L, LUA_REGISTRYINDEX, key);
}

bool storedfunc::execute()
{
    // The call may delete this stored function (a script ending its room), so only
    // locals are read after it.
    terminal_auto* host = owner;
    if (!host)
        return false;
    lua_State* L = host->lua();
    lua_rawgeti(L, LUA_REGISTRYINDEX, key);
    const Korvid::DeferredDeletion::ScriptCall call;
    const int status = host_pcall(L, 0, 0);
    if (status == 0)
        return true;
    host->report_repeating_failure(status, lua_message(L, -1));
    lua_pop(L, 1);
    return false;
}
