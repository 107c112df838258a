#include "Physics2DLUA.h"

#include "KorvScriptModule.h"

extern "C" int luaopen_Physics2D(lua_State* L)
{
    return Korvid::Script::openScriptModule(L, {"Physics2D", nullptr, 0, nullptr, 0});
}
