#include "storedfunc.h"

#include "protected_call.h"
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
    // A key never stored (the registry could not take the value) is added by the clearing:
    // that may fail for want of memory, which changes nothing.
    lua_State* L = owner->lua();
    const int cleared = key;
    if (protected_call(L, 0, 0,
            [cleared](lua_State* L) {
                lua_pushnil(L);
                lua_rawseti(L, LUA_REGISTRYINDEX, cleared);
                return 0;
            })
        != 0)
        lua_pop(L, 1);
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
