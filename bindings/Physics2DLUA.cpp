#include "Physics2DLUA.h"

#include "KorvScriptModule.h"

extern "C" int luaopen_Physics2D(lua_State* L)
{
    return Korvid::openEmptyModule(L, "Physics2D");
}
