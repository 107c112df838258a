#include "Physics3DLUA.h"

#include "KorvScriptModule.h"

extern "C" int luaopen_Physics3D(lua_State* L)
{
    return Korvid::Script::openScriptModule(L, {"Physics3D", nullptr, 0, nullptr, 0});
}
